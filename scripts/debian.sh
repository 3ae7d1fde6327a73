#!/usr/bin/env bash
# Writes dist/midicanvas_VERSION_ARCH.deb the way Debian builds packages, with
# `dpkg-buildpackage -b -us -uc`, in a copy of the source tree (build-deb/) so that the tree
# stays clean; then checks it with lintian. Prints lintian's whole output; fails on an error
# or a warning (debian/midicanvas.lintian-overrides holds the justified ones).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

ensure_packages $BUILD_PACKAGES $PACKAGING_PACKAGES
work="$ROOT/build-deb"
rm -rf "$work"
mkdir -p "$work/midicanvas" "$ROOT/dist"
# What git knows of the tree, committed or not, and nothing it ignores (build folders).
(cd "$ROOT" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r cp --parents -t "$work/midicanvas" 2>/dev/null) || {
  log "cannot copy the source tree (is $ROOT a git working tree?)"
  exit 1
}
log "building the Debian package in $work"
if ! (cd "$work/midicanvas" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log" >&2
  log "the Debian package's build failed (whole log: $work/build.log)"
  exit 1
fi
changes="$(echo "$work"/midicanvas_*.changes)"
deb="$(echo "$work"/midicanvas_*.deb)"
cp "$deb" "$ROOT/dist/"
log "wrote dist/$(basename "$deb")"

# Informational and pedantic tags are shown too, and the overridden ones (O:) with their
# reasons; only errors and warnings that no override justifies fail.
lintian --info --display-info --pedantic --show-overrides --fail-on none "$changes" >"$work/lintian.txt" 2>&1 || {
  cat "$work/lintian.txt"
  log "lintian could not check the package"
  exit 1
}
cat "$work/lintian.txt"
if grep -q '^[EW]: ' "$work/lintian.txt"; then
  log "lintian found errors or warnings in the package"
  exit 1
fi
log "lintian: no errors, no warnings"
