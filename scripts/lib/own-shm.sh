#!/usr/bin/env bash
# own-shm.sh COMMAND...: runs COMMAND with a /dev/shm of its own, so that the JACK servers and
# clients of one stage share libjack's server registry and metadata database with no other
# stage's. libjack (jackd2 1.9.21) keeps both in /dev/shm, one of each for all the servers of a
# user; with stages side by side, a client opened while another stage's server started or
# stopped now and then found the database gone ("__db.001: No such file or directory") and did
# not open. Making the mount needs root (as CI runs); without it COMMAND runs with the
# machine's /dev/shm.
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
  exec unshare --mount --propagation private --fork \
    bash -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' own-shm "$@"
fi
echo "midicanvas: no /dev/shm of its own without root: the stages' JACK servers share one" >&2
exec "$@"
