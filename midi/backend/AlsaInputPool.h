#pragma once
// The sender thread only (through AlsaSequencerOutput).
// How many events wait in a user client's input pool of the ALSA sequencer, unread, and how
// many it holds; nullopt for a client without one (a kernel client: Midi Through, VirMIDI, a
// hardware port) or one that is not there. alsa-lib asks this only of its own client
// (snd_seq_get_client_pool), while the kernel answers it for any (SNDRV_SEQ_IOCTL_GET_CLIENT_POOL);
// it lives apart because the kernel's header and alsa-lib's declare the same types.
#include <optional>

struct AlsaInputPool {
  int size;
  int waiting;
};

std::optional<AlsaInputPool> alsaClientInputPool(int sequencerFd, int client);
