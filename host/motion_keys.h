// The key data of a host motion record (the block ParseMotion fills), as far
// as the mode releases it before handing the record to the host's FreeKeys.
#pragma once
#include <cstddef>
#include <cstdint>

// A key record: two blocks it owns.
struct MotionKeyRecord {
    void* Block[2];
};
static_assert(sizeof(MotionKeyRecord) == 16);

constexpr int MOTION_CHANNEL_KEYS = 32;

// One channel: its key record and its array of MOTION_CHANNEL_KEYS key
// records, each owned (NULL when absent).
struct MotionChannel {
    MotionKeyRecord* Key;
    MotionKeyRecord* Keys;
};
static_assert(offsetof(MotionChannel, Key) == 0);
static_assert(offsetof(MotionChannel, Keys) == 8);
static_assert(sizeof(MotionChannel) == 16);

// The head of a motion record: word 0 its channels, word 1 their count.
struct MotionChannels {
    MotionChannel* Channels;
    int32_t ChannelCount;
    uint32_t Pad32;
};
static_assert(offsetof(MotionChannels, Channels) == 0);
static_assert(offsetof(MotionChannels, ChannelCount) == 8);
