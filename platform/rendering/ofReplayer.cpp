/*
 * Replays recorded draw commands with fixed-function OpenGL 2.1 on the render thread. std::visit
 * sends each command to its run overload, which binds its surface (the window, or an offscreen
 * target's framebuffer). It then sets the colour every time, and the view and line width only when
 * they differ from the cached ones. targets_ maps ids to a framebuffer, colour texture and
 * depth-stencil renderbuffer, while boundSurface_, view_, lineWidth_ and scissor_ mirror GL state
 * so that repeated calls are skipped. A None pass skips window drawing but still does target work;
 * a Clipped pass scissors window drawing to the changed region. init must succeed before any
 * replay, and release deletes the GL objects while the context is still current.
 */
#include "ofReplayer.h"

#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <type_traits>

#include "ofBitmapFontGlyphs.h"
#include "ofBitmapFontMetrics.h"
#include "ofLog.h"

namespace {

// A circle is drawn as a polygon with this many corners.
constexpr int kCircleCorners = 20;

// Commands that carry no draw state never touch the window, so a None pass still runs them; every
// other command goes by its surface, where 0 is the window.
bool drawsOnWindow(const ofDrawCommand& command) {
  return std::visit(
      [](const auto& c) {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, ofCommand::CreateTarget> ||
                      std::is_same_v<std::decay_t<decltype(c)>, ofCommand::DeleteTarget> ||
                      std::is_same_v<std::decay_t<decltype(c)>, ofCommand::ReadBack> ||
                      std::is_same_v<std::decay_t<decltype(c)>, ofCommand::Stall>) {
          return false;
        } else {
          return c.state.surface == 0;
        }
      },
      command);
}

// The 256 glyphs sit in a 16 by 16 grid, so glyph g is in column g % 16 and row g / 16; glyph 65,
// for example, is in column 1, row 4.
constexpr int kAtlasColumns = 16;
constexpr int kAtlasWidth = kAtlasColumns * kBitmapFontGlyphWidth;
constexpr int kAtlasHeight = 256 / kAtlasColumns * kBitmapFontCellHeight;

// Nearest filtering copies pixels without blending neighbours. An unpack alignment of 1 lets rows
// of any width be tightly packed, as the atlas and pixel buffers are.
unsigned int makeNearestTexture(int width, int height, GLenum internalFormat, GLenum format, const void* pixels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// Texture row 0 is the top of the drawing, so v = 0 goes at the top edge.
void drawTexturedRect(unsigned int texture, float x, float y, float w, float h) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Modulate multiplies the texture by the current colour, so the state's colour tints and fades
  // what is drawn.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex2f(x, y);
  glTexCoord2f(1, 0); glVertex2f(x + w, y);
  glTexCoord2f(1, 1); glVertex2f(x + w, y + h);
  glTexCoord2f(0, 1); glVertex2f(x, y + h);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

}  // namespace

// Binds the thread check to the constructing thread, so the replayer must be built on the thread
// that will replay.
ofReplayer::ofReplayer() { renderThread_.bindToThisThread(); }

// glewInit needs the context to be current on this thread. Framebuffer objects come from either
// OpenGL 3.0 or the ARB extension. An empty string means success.
std::string ofReplayer::init() {
  OF_CHECK_THREAD(renderThread_, "ofReplayer::init");
  const GLenum glewStatus = glewInit();
  if (glewStatus != GLEW_OK) {
    return std::string("cannot load OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(glewStatus));
  }
  if (!GLEW_VERSION_2_1) {
    return std::string("no OpenGL 2.1 context (the driver offers ") +
           reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ")";
  }
  if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object) return "no framebuffer objects (GL_ARB_framebuffer_object)";
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return "";
}

// pass_ is kept for the whole list so that useSurface can clip window drawing. It is reset and the
// scissor turned off afterwards, so later replays between frames draw unclipped.
void ofReplayer::replay(ofCommandList& commands, const ofWindowPass& pass) {
  OF_CHECK_THREAD(renderThread_, "ofReplayer::replay");
  pass_ = pass;
  for (ofDrawCommand& command : commands) {
    if (pass_.kind == ofWindowPass::None && drawsOnWindow(command)) continue;
    std::visit([this](auto& c) { run(c); }, command);
  }
  pass_ = {};
  clipWindow(false);
}

// Blocks until every queued GL command has completed.
void ofReplayer::finish() {
  OF_CHECK_THREAD(renderThread_, "ofReplayer::finish");
  glFinish();
}

// The scissor cuts clears and drawing alike, and changes no pixel inside it: what is drawn
// there is what an unclipped replay draws.
void ofReplayer::clipWindow(bool clip) {
  // The region counts rows from the top, while glScissor counts them from the bottom. With height
  // 600 and region rows 100 to 150, the box starts at y = 450 and is 50 rows tall. The box is set
  // on every clipped call, but the test is toggled only when it changes.
  if (clip) {
    const ofPixelRect& r = pass_.region;
    glScissor(r.left, pass_.height - r.bottom, r.right - r.left, r.bottom - r.top);
  }
  if (clip == scissor_) return;
  if (clip) {
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  scissor_ = clip;
}

// Unbinds any target first, then deletes every target and the font atlas; it must run while the
// context is current.
void ofReplayer::release() {
  OF_CHECK_THREAD(renderThread_, "ofReplayer::release");
  if (boundSurface_ != 0) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  boundSurface_ = 0;
  for (const auto& entry : targets_) deleteGlObjects(entry.second);
  targets_.clear();
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  fontTexture_ = 0;
}

void ofReplayer::deleteGlObjects(const Target& target) {
  glDeleteFramebuffers(1, &target.framebuffer);
  glDeleteRenderbuffers(1, &target.depthStencil);
  glDeleteTextures(1, &target.texture);
}

const ofReplayer::Target* ofReplayer::findTarget(unsigned int id) const {
  const auto it = targets_.find(id);
  return it == targets_.end() ? nullptr : &it->second;
}

// Clipping is decided before the early return, so window drawing in a Clipped pass is scissored
// even when the window is already bound, and target drawing is never clipped. An unknown target
// returns false and the command is dropped.
bool ofReplayer::useSurface(unsigned int surface) {
  clipWindow(surface == 0 && pass_.kind == ofWindowPass::Clipped);
  if (surface == boundSurface_) return true;
  GLuint framebuffer = 0;
  if (surface != 0) {
    const Target* target = findTarget(surface);
    if (!target) return false;
    framebuffer = target->framebuffer;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  boundSurface_ = surface;
  return true;
}

// The view is re-projected only when it changes. With topRowFirst, y = 0 is GL row 0, the first
// row glReadPixels returns; otherwise y = 0 is the top of the viewport.
bool ofReplayer::apply(const ofDrawState& state) {
  if (!useSurface(state.surface)) return false;
  if (state.view != view_) {
    const ofView& v = state.view;
    glViewport(0, 0, v.width, v.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (v.topRowFirst) {
      glOrtho(0, v.width, 0, v.height, -1, 1);
    } else {
      glOrtho(0, v.width, v.height, 0, -1, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view_ = v;
  }
  glColor4ub(state.color.r, state.color.g, state.color.b, state.color.a);
  if (state.lineWidth != lineWidth_) {
    glLineWidth(state.lineWidth);
    lineWidth_ = state.lineWidth;
  }
  return true;
}

// A clear needs only its surface, not the colour or view. In a Clipped pass, a window clear is cut
// by the scissor like drawing is.
void ofReplayer::run(ofCommand::Clear& c) {
  if (!useSurface(c.state.surface)) return;
  glClearColor(c.to.r / 255.f, c.to.g / 255.f, c.to.b / 255.f, c.to.a / 255.f);
  // Depth and stencil share one buffer: clearing only the depth makes a software renderer keep
  // every stencil value, which costs several times as much as overwriting both.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void ofReplayer::run(ofCommand::Line& c) {
  if (!apply(c.state)) return;
  glBegin(GL_LINES);
  glVertex2f(c.x1, c.y1);
  glVertex2f(c.x2, c.y2);
  glEnd();
}

// A filled circle is a fan from the centre through 21 points, the last wrapping via i % 20 back to
// angle 0 to close it. The outline uses 20 points because a line loop closes itself.
void ofReplayer::run(ofCommand::Circle& c) {
  if (!apply(c.state)) return;
  glBegin(c.fill ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
  if (c.fill) glVertex2f(c.x, c.y);
  const int corners = c.fill ? kCircleCorners + 1 : kCircleCorners;
  for (int i = 0; i < corners; ++i) {
    const double angle = 2.0 * M_PI * (i % kCircleCorners) / kCircleCorners;
    glVertex2f(c.x + static_cast<float>(c.radius * std::cos(angle)), c.y + static_cast<float>(c.radius * std::sin(angle)));
  }
  glEnd();
}

// The atlas is built once, on first use. Bit 7 of each glyph row byte is the leftmost column,
// hence 0x80 >> col.
unsigned int ofReplayer::fontTexture() {
  if (fontTexture_) return fontTexture_;
  // One alpha texture with every glyph, so a text of any length is a single draw call.
  static unsigned char alpha[kAtlasHeight][kAtlasWidth];
  for (int g = 0; g < 256; ++g) {
    const int left = g % kAtlasColumns * kBitmapFontGlyphWidth;
    const int top = g / kAtlasColumns * kBitmapFontCellHeight;
    for (int row = 0; row < kBitmapFontCellHeight; ++row) {
      for (int col = 0; col < kBitmapFontGlyphWidth; ++col) {
        const bool on = ofBitmapFontGlyphs[g][row] & (0x80 >> col);
        alpha[top + row][left + col] = on ? 255 : 0;
      }
    }
  }
  fontTexture_ = makeNearestTexture(kAtlasWidth, kAtlasHeight, GL_ALPHA8, GL_ALPHA, alpha);
  return fontTexture_;
}

// All glyphs go into one glBegin/glEnd. For glyph 65, u runs from 1/16 to 2/16 and v from 4/16 to
// 5/16. v0 is the top of the cell because atlas row 0 is the top of the glyphs.
void ofReplayer::run(ofCommand::Text& c) {
  if (c.glyphs.empty() || !apply(c.state)) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, fontTexture());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBegin(GL_QUADS);
  for (const auto& p : c.glyphs) {
    const float u0 = static_cast<float>(p.glyph % kAtlasColumns * kBitmapFontGlyphWidth) / kAtlasWidth;
    const float v0 = static_cast<float>(p.glyph / kAtlasColumns * kBitmapFontCellHeight) / kAtlasHeight;
    const float u1 = u0 + static_cast<float>(kBitmapFontGlyphWidth) / kAtlasWidth;
    const float v1 = v0 + static_cast<float>(kBitmapFontCellHeight) / kAtlasHeight;
    const float l = static_cast<float>(p.left), t = static_cast<float>(p.top);
    glTexCoord2f(u0, v0); glVertex3f(l, t, c.z);
    glTexCoord2f(u1, v0); glVertex3f(l + kBitmapFontGlyphWidth, t, c.z);
    glTexCoord2f(u1, v1); glVertex3f(l + kBitmapFontGlyphWidth, t + kBitmapFontCellHeight, c.z);
    glTexCoord2f(u0, v1); glVertex3f(l, t + kBitmapFontCellHeight, c.z);
  }
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

// The target is looked up before apply, so an unknown id draws nothing. The target is drawn at its
// own size.
void ofReplayer::run(ofCommand::DrawTarget& c) {
  const Target* target = findTarget(c.target);
  if (!target || !apply(c.state)) return;
  drawTexturedRect(target->texture, c.x, c.y, static_cast<float>(target->width), static_cast<float>(target->height));
}

// The buffer must hold exactly width × height × 4 bytes, or the command is skipped. A texture is
// made for this one draw, drawn at the origin, then deleted, and the pixels are dropped to free
// their memory.
void ofReplayer::run(ofCommand::DrawPixels& c) {
  if (c.width <= 0 || c.height <= 0 || c.bgra.size() != static_cast<size_t>(c.width) * c.height * 4) return;
  if (!apply(c.state)) return;
  const unsigned int texture = makeNearestTexture(c.width, c.height, GL_RGBA8, GL_BGRA, c.bgra.data());
  drawTexturedRect(texture, 0, 0, static_cast<float>(c.width), static_cast<float>(c.height));
  GLuint name = texture;
  glDeleteTextures(1, &name);
  c.bgra = {};
}

// The colour texture is made with no pixels, so its content starts undefined. The new framebuffer
// is left bound, and boundSurface_ records this so the next useSurface does not rebind it.
void ofReplayer::run(ofCommand::CreateTarget& c) {
  Target t;
  t.width = c.width;
  t.height = c.height;
  t.texture = makeNearestTexture(c.width, c.height, GL_RGBA8, GL_BGRA, nullptr);
  glGenRenderbuffers(1, &t.depthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, c.width, c.height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depthStencil);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  boundSurface_ = c.target;
  // An incomplete target is logged and deleted, and the window is bound again. Its id gets no
  // entry, so later commands naming it are dropped.
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    ofLogError("ofFbo") << "render target " << c.width << "x" << c.height << " is incomplete (status 0x" << std::hex
                        << status << ")";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    boundSurface_ = 0;
    deleteGlObjects(t);
    return;
  }
  targets_[c.target] = t;
}

// Unknown ids are ignored.
void ofReplayer::run(ofCommand::DeleteTarget& c) {
  const auto it = targets_.find(c.target);
  if (it == targets_.end()) return;
  // Deleting the bound framebuffer binds the window's.
  if (boundSurface_ == c.target) boundSurface_ = 0;
  deleteGlObjects(it->second);
  targets_.erase(it);
}

// An unknown target still gets a delivery, but an empty one. The whole target is read from row 0
// with tight packing, 4 bytes a pixel.
void ofReplayer::run(ofCommand::ReadBack& c) {
  const Target* target = findTarget(c.target);
  if (!target || !useSurface(c.target)) {
    c.delivery.deliver({});
    return;
  }
  c.buffer.resize(static_cast<size_t>(target->width) * target->height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // BGRA is what a software renderer stores: read back without converting, several times
  // faster than RGB.
  glReadPixels(0, 0, target->width, target->height, GL_BGRA, GL_UNSIGNED_BYTE, c.buffer.data());
  c.delivery.deliver(std::move(c.buffer));
}

// Sleeps the render thread for the given milliseconds, delaying every command queued after this
// one.
void ofReplayer::run(ofCommand::Stall& c) { std::this_thread::sleep_for(std::chrono::milliseconds(c.milliseconds)); }
