/*
 * Asks the kernel for any client's pool; a failed ioctl or a zero-sized input pool gives nullopt,
 * otherwise its size and events not free.
 */
#include "AlsaInputPool.h"

#include <sound/asequencer.h>
#include <sys/ioctl.h>

std::optional<AlsaInputPool> alsaClientInputPool(int sequencerFd, int client) {
  snd_seq_client_pool pool{};
  pool.client = client;
  if (::ioctl(sequencerFd, SNDRV_SEQ_IOCTL_GET_CLIENT_POOL, &pool) < 0 || pool.input_pool == 0) return std::nullopt;
  return AlsaInputPool{pool.input_pool, pool.input_pool - pool.input_free};
}
