// Releasing the key data of a host motion record before the host's FreeKeys.
#include "files/commands.h"
#include "host/motion_keys.h"
#include "mode/host.h"
#include "mode/host_names.h"

namespace {

void ReleaseKey(MotionKeyRecord& key) {
    // Each pointer is cleared once its block is freed, so FreeKeys, which later gets the same
    // motion, finds no stale pointers.
    for (void*& block : key.Block) {
        HostFreeBlock(block);
        block = nullptr;
    }
}

}  // namespace

int32_t FreeKeyData(void* motion) {
    if (!motion) return 0;
    auto* head = static_cast<MotionChannels*>(motion);
    for (int32_t i = 0; head->Channels && i < head->ChannelCount; ++i) {
        MotionChannel& channel = head->Channels[i];
        if (channel.Key) {
            // The key's own blocks go first, because their addresses are stored in the key that is
            // freed next.
            ReleaseKey(*channel.Key);
            HostFreeBlock(channel.Key);
            channel.Key = nullptr;
        }
        if (channel.Keys) {
            for (int k = 0; k < MOTION_CHANNEL_KEYS; ++k) ReleaseKey(channel.Keys[k]);
            HostFreeBlock(channel.Keys);
            channel.Keys = nullptr;
        }
    }
    // The key data is released even when the host offers no FreeKeys; the result is then 0.
    return FreeKeys ? static_cast<int32_t>(FreeKeys(motion, 1)) : 0;
}
