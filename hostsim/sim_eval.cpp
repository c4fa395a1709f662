// The stand-in host's side of expression evaluation: argument records, the
// channel values that GetChannels answers, the animation clock, and the
// eval/var/vars/channel/time/rename commands.
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include "hostsim/sim_eval.h"
#include "hostsim/sim_host.h"
#include "host/arg.h"
#include "host/object_record.h"
#include "host/variable.h"

namespace {

struct ChannelKey {
    std::string item;
    int64_t group;
    bool operator<(const ChannelKey& o) const { return item != o.item ? item < o.item : group < o.group; }
};
std::map<ChannelKey, std::array<double, 3>> gChannels;

Arg* NewArg(int64_t count) {
    if (count <= 0) return nullptr;
    return static_cast<Arg*>(sim::Host::Get().Alloc(static_cast<uint64_t>(count), sizeof(Arg)));
}

// Clears the record and releases the text it owns.
void InitArg(Arg* arg, int64_t) {
    if (!arg) return;
    if (arg->Flags & ARG_FLAG_OWNS_TEXT) {
        void* text;
        std::memcpy(&text, arg->Value, sizeof text);
        sim::Host::Get().Free(text);
    }
    std::memset(arg, 0, sizeof *arg);
}

int64_t GetChannels(ObjectRecord* item, int64_t group, double time, double* out) {
    sim::Host& h = sim::Host::Get();
    char line[160];
    std::snprintf(line, sizeof line, "GetChannels %s %lld %.17g", item && item->Name ? item->Name : "(null)",
                  static_cast<long long>(group), time);
    h.Record(line);
    if (!out) return 0;
    out[0] = out[1] = out[2] = 0.0;
    if (!item || !item->Name) return 0;
    auto it = gChannels.find({item->Name, group});
    if (it == gChannels.end()) return 0;
    for (int i = 0; i < 3; ++i) out[i] = it->second[i];
    return 1;
}

}  // namespace

namespace sim {

void SetChannel(const std::string& item, int64_t group, double x, double y, double z) {
    gChannels[{item, group}] = {x, y, z};
}

}  // namespace sim

SIM_PROVIDER(ProvideEvaluation) {
    gChannels.clear();
    host.AddFunction("qyNewArg", &NewArg);
    if (!host.HasSymbol("qyInitArg")) host.AddFunction("qyInitArg", &InitArg);
    host.AddFunction("GetChannels", &GetChannels);
    host.Double("dAnim_Clock", 0.0);
}
