#!/usr/bin/env bash
# scripts/alsa-guest/run.sh [BUILD_DIR]: plays the real program against the kernel's ALSA
# sequencer in a QEMU guest (no KVM needed) and checks what the receivers got: the stage's
# scenarios (guest.sh) in one boot, then check.py over what they left. Exits 0 only when every
# check passed.
#
# The guest: Debian 12's own kernel (unpacked, never installed) with snd-seq-dummy ("Midi
# Through", 14:0) and snd-virmidi (four "VirMIDI 0-N" ports, 16:0 to 19:0), a busybox initramfs
# as its root, the host's /usr and /etc shared read-only over virtio-9p, the build folder
# read-only at its own path and a scratch folder writable. The kernel and busybox-static come
# from `apt-get download` into $ALSA_GUEST_CACHE (default: BUILD_DIR/alsa-guest-cache), built
# into an initramfs once. ALSA_GUEST_TIMEOUT (600 s) bounds the guest; KEEP=1 keeps its files.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../lib/common.sh"
ensure_packages $ALSA_GUEST_PACKAGES
log "the ALSA sequencer stage: the program in a QEMU guest"
BUILD=$(realpath "${1:-$HERE/../../build}")
BIN=$BUILD/bin/midicanvas
for f in "$BIN" "$BUILD/tests/alsa/alsa_receiver" "$BUILD/tests/alsa/alsa_drag"; do
  [ -x "$f" ] || { echo "alsa-guest: not built: $f" >&2; exit 2; }
done
case "$BUILD" in *[[:space:]]*) echo "alsa-guest: the build path must have no spaces (it goes on the kernel command line)" >&2; exit 2;; esac
CACHE=${ALSA_GUEST_CACHE:-$BUILD/alsa-guest-cache}
T0=$EPOCHREALTIME
say() { echo "[alsa-guest $(awk "BEGIN{printf \"%.1f\", $EPOCHREALTIME - $T0}")s] $*" >&2; }

for tool in qemu-system-x86_64 amidi aconnect Xvfb xdpyinfo xdotool stdbuf python3 depmod modprobe \
    apt-get dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "alsa-guest: missing: $tool" >&2; exit 2; }
done

# ---- kernel, modules, initramfs: built once into the cache -----------------------------------
kernel_version() {
  apt-cache depends linux-image-amd64 2>/dev/null |
    awk '/Depends: linux-image-[0-9]/{sub("linux-image-", "", $2); print $2; exit}'
}
prepare() {
  local kv deb
  kv=$(kernel_version)
  if [ -z "$kv" ]; then apt-get update -q >/dev/null; kv=$(kernel_version); fi
  [ -n "$kv" ] || { echo "alsa-guest: apt knows no linux-image-amd64" >&2; exit 2; }
  K=$CACHE/$kv-$(md5sum <"$HERE/init" | cut -c1-8)
  [ -f "$K/initrd.gz" ] && [ -f "$K/vmlinux" ] && return
  say "preparing kernel $kv in $K"
  rm -rf "$K" && mkdir -p "$K/debs" "$K/x" "$K/root/mods"
  (cd "$K/debs" && apt-get download -q -o APT::Sandbox::User=root "linux-image-$kv" busybox-static >/dev/null)
  for deb in "$K"/debs/*.deb; do dpkg-deb -x "$deb" "$K/x"; done
  depmod -b "$K/x" "$kv"
  # The bzImage is xz; the ELF inside it boots directly (PVH), which skips the decompression,
  # slow under TCG (about 4 s of a 9 s boot).
  python3 - "$K/x/boot/vmlinuz-$kv" "$K/vmlinux.tmp" <<'PY'
import lzma, sys
d = open(sys.argv[1], 'rb').read()
open(sys.argv[2], 'wb').write(lzma.LZMADecompressor(format=lzma.FORMAT_XZ).decompress(d[d.find(b'\xfd7zXZ\x00'):]))
PY
  cp "$K/x/bin/busybox" "$K/root/busybox"
  for m in virtio_pci 9pnet_virtio 9p snd-seq-dummy snd-virmidi snd-hrtimer; do
    modprobe -d "$K/x" -S "$kv" --show-depends "$m"
  done | awk '$1 == "insmod" && !seen[$2]++ {print $2}' | while read -r ko; do
    cp "$ko" "$K/root/mods/" && basename "$ko" >>"$K/root/modules.list"
  done
  cp "$HERE/init" "$K/root/init" && chmod +x "$K/root/init"
  (cd "$K/root" && find . | "$K/root/busybox" cpio -o -H newc 2>/dev/null | gzip -1) >"$K/initrd.gz"
  mv "$K/vmlinux.tmp" "$K/vmlinux"
  rm -rf "$K/debs" "$K/x" "$K/root"
  say "prepared"
}
prepare

OUT=$(mktemp -d /tmp/alsa-guest.XXXXXX)
QEMU_PID=
cleanup() {
  [ -n "$QEMU_PID" ] && kill "$QEMU_PID" 2>/dev/null && wait "$QEMU_PID" 2>/dev/null
  if [ -n "${KEEP:-}" ]; then echo "alsa-guest: kept $OUT" >&2; else rm -rf "$OUT"; fi
}
trap cleanup EXIT
cp "$HERE/guest.sh" "$OUT/guest.sh"

say "booting the guest (its files in $OUT)"
FS="security_model=none,readonly=on"
qemu-system-x86_64 -M pc -accel tcg,thread=multi -cpu qemu64 -smp 2 -m 1G -nic none \
  -display none -monitor none -serial "file:$OUT/serial.txt" -no-reboot \
  -kernel "$K/vmlinux" -initrd "$K/initrd.gz" \
  -append "console=ttyS0 quiet panic=-1 MCOUT=$OUT MCBUILD=$BUILD" \
  -fsdev local,id=usr,path=/usr,$FS -device virtio-9p-pci,fsdev=usr,mount_tag=usr \
  -fsdev local,id=etc,path=/etc,$FS -device virtio-9p-pci,fsdev=etc,mount_tag=etc \
  -fsdev local,id=build,path="$BUILD",$FS -device virtio-9p-pci,fsdev=build,mount_tag=build \
  -fsdev local,id=out,path="$OUT",security_model=none -device virtio-9p-pci,fsdev=out,mount_tag=out \
  </dev/null &
QEMU_PID=$!
for ((i = 0; i < ${ALSA_GUEST_TIMEOUT:-600} * 5; i++)); do
  kill -0 $QEMU_PID 2>/dev/null || break
  sleep 0.2
done
kill -0 $QEMU_PID 2>/dev/null && say "the guest still runs after ${ALSA_GUEST_TIMEOUT:-600} s: stopped"
kill $QEMU_PID 2>/dev/null || true
wait $QEMU_PID 2>/dev/null || true
QEMU_PID=
say "guest gone"
grep -a -e '^init ' -e '^guest ' "$OUT/serial.txt" | sed 's/^/  /' >&2 || true
status=0
python3 "$HERE/check.py" "$OUT" || status=1
say "done"
exit $status
