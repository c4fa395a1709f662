// The stand-in host's expression services: the function groups expressions
// and scripts compile against, expression variables, value records, effects
// and shader objects, and the `compile` command.
#include "hostsim/sim_expr.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <immintrin.h>
#include "expr/expr_node.h"
#include "host/arg.h"
#include "host/host_function.h"
#include "host/object_record.h"
#include "host/shader_data.h"
#include "host/variable.h"
#include "hostsim/sim_scene.h"

namespace {

// ---- function groups ------------------------------------------------------

double ReadDouble(const void* packed, size_t index) {
    // The index counts slots of eight bytes, so index 1 reads bytes 8 to 15. Arguments narrower
    // than a double must therefore be padded to reach the next slot.
    double v;
    std::memcpy(&v, static_cast<const uint8_t*>(packed) + 8 * index, sizeof v);
    return v;
}

// Sets the type and the first eight bytes of Value; the other bytes and the flags stay as they
// were, so the caller hands in a cleared record.
void WriteDouble(Arg* result, double v) {
    result->Type = QY_ARG_DOUBLE;
    std::memcpy(result->Value, &v, sizeof v);
}

// Writes four bytes only. Whoever reads the result must go by Type, as the bytes behind the
// integer are not touched.
void WriteInt(Arg* result, int32_t v) {
    result->Type = QY_ARG_INT;
    std::memcpy(result->Value, &v, sizeof v);
}

// Turns a plain double function into a host entry. F is a template argument, so each function gets
// an entry of its own with the common signature and no look-up at run time.
template <double (*F)(double)>
int32_t Unary(Arg* result, void* packed) {
    WriteDouble(result, F(ReadDouble(packed, 0)));
    return 1;
}

// Slot 0 is the first argument as written in the expression, which matters for atan2, where it is
// y, and for pow, where it is the base.
template <double (*F)(double, double)>
int32_t Binary(Arg* result, void* packed) {
    WriteDouble(result, F(ReadDouble(packed, 0), ReadDouble(packed, 1)));
    return 1;
}

// These wrappers exist because the std functions are overloaded, while the templates need one
// function with one exact signature. Nothing checks the domain: sqrt(-1) gives NaN and log(0)
// minus infinity, and the entry still returns 1.
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Abs(double x) { return std::fabs(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }
double Atan2(double y, double x) { return std::atan2(y, x); }
// A comparison with NaN is false, so the second argument comes back: Min(NaN, 1) is 1 but Min(1,
// NaN) is NaN. Max behaves the same way.
double Min(double a, double b) { return a < b ? a : b; }
double Max(double a, double b) { return a > b ? a : b; }
double Pow(double a, double b) { return std::pow(a, b); }

int32_t Clamp(Arg* result, void* packed) {
    double v = ReadDouble(packed, 0), lo = ReadDouble(packed, 1), hi = ReadDouble(packed, 2);
    // The lower bound is tested first. With 5, 0 and 3 the result is 3; with crossed bounds such
    // as 5, 10 and 0 the lower one wins and gives 10. A NaN value passes through unchanged.
    WriteDouble(result, v < lo ? lo : v > hi ? hi : v);
    return 1;
}

int32_t Condition(Arg* result, void* packed) {
    // Anything other than zero counts as true, NaN included, and the answer is an integer 1 or 0.
    WriteInt(result, ReadDouble(packed, 0) != 0.0 ? 1 : 0);
    return 1;
}

int32_t Return(Arg* result, void* packed) {
    Arg* value = nullptr;
    // The slot holds a pointer to an Arg, not the value itself. Type and value are copied but the
    // flags are not, so a text is only lent to the result and its ownership stays with the source
    // record. A null pointer leaves the result untouched.
    std::memcpy(&value, packed, sizeof value);
    if (value) {
        result->Type = value->Type;
        std::memcpy(result->Value, value->Value, sizeof result->Value);
    }
    return 1;
}

int32_t Break(Arg* result, void*) {
    WriteInt(result, 1);
    return 1;
}

// Test functions: each reports what it was handed.
int32_t TestChar(Arg* result, void* packed) {
    // Read as an unsigned byte, so the answer lies between 0 and 255.
    WriteInt(result, static_cast<const uint8_t*>(packed)[0]);
    return 1;
}

int32_t TestString(Arg* result, void* packed) {
    const char* text = nullptr;
    std::memcpy(&text, packed, sizeof text);
    // The answer tells null from empty: "abc" gives 3, an empty text 0 and a null pointer -1.
    WriteDouble(result, text ? static_cast<double>(std::strlen(text)) : -1.0);
    return 1;
}

int32_t TestObject(Arg* result, void* packed) {
    void* item = nullptr;
    std::memcpy(&item, packed, sizeof item);
    WriteDouble(result, item ? 1.0 : 0.0);
    return 1;
}

int32_t TestChannel(Arg* result, void* packed) {
    int32_t code;
    std::memcpy(&code, packed, sizeof code);
    WriteInt(result, code);
    return 1;
}

int32_t TestGlobal(Arg* result, void* packed) {
    Variable* v = nullptr;
    std::memcpy(&v, packed, sizeof v);
    // Reports the variable's Value field, not its Result record; a null variable gives 0.
    WriteDouble(result, v ? v->Value : 0.0);
    return 1;
}

// CHAR, DOUBLE, INT with aligned packing: the char, the double at offset 8
// and the int at 16, summed.
int32_t TestPacked(Arg* result, void* packed) {
    const auto* p = static_cast<const uint8_t*>(packed);
    int32_t i;
    std::memcpy(&i, p + 16, sizeof i);
    // With the char 65, the double 0.5 and the int 2 the sum is 67.5; a wrong offset for any of
    // the three changes it.
    WriteDouble(result, p[0] + ReadDouble(p, 1) + i);
    return 1;
}

// The function records keep pointers to these arrays, and functions with the same signature share
// one. Changing an element therefore changes the signature of every function that uses the array.
uint32_t kOneDouble[] = {QY_ARG_DOUBLE};
uint32_t kTwoDoubles[] = {QY_ARG_DOUBLE, QY_ARG_DOUBLE};
uint32_t kThreeDoubles[] = {QY_ARG_DOUBLE, QY_ARG_DOUBLE, QY_ARG_DOUBLE};
uint32_t kOneArbitrary[] = {QY_ARG_ARBITRARY};
uint32_t kOneChar[] = {QY_ARG_CHAR};
uint32_t kOneString[] = {QY_ARG_STRING};
uint32_t kOneObject[] = {QY_ARG_OBJECT};
uint32_t kOneChannel[] = {QY_ARG_CHANNEL_INT};
uint32_t kOneGlobal[] = {QY_ARG_GLOBAL};
uint32_t kPackedTypes[] = {QY_ARG_CHAR, QY_ARG_DOUBLE, QY_ARG_INT};

// One row of a group table. ArgCount must equal the length of ArgTypes and the number of slots the
// entry reads, because nothing here checks one against the other.
struct FunctionSpec {
    const char* Name;
    int32_t ArgCount;
    uint32_t* ArgTypes;
    HostFunctionEntry Entry;
    uint32_t Flags;
    uint32_t ReturnType;
};

const FunctionSpec kMathGroup[] = {
    {"sin", 1, kOneDouble, Unary<Sin>, 0, QY_ARG_DOUBLE},
    {"cos", 1, kOneDouble, Unary<Cos>, 0, QY_ARG_DOUBLE},
    {"tan", 1, kOneDouble, Unary<Tan>, 0, QY_ARG_DOUBLE},
    {"asin", 1, kOneDouble, Unary<Asin>, 0, QY_ARG_DOUBLE},
    {"acos", 1, kOneDouble, Unary<Acos>, 0, QY_ARG_DOUBLE},
    {"atan", 1, kOneDouble, Unary<Atan>, 0, QY_ARG_DOUBLE},
    {"sqrt", 1, kOneDouble, Unary<Sqrt>, 0, QY_ARG_DOUBLE},
    {"abs", 1, kOneDouble, Unary<Abs>, 0, QY_ARG_DOUBLE},
    {"floor", 1, kOneDouble, Unary<Floor>, 0, QY_ARG_DOUBLE},
    {"ceil", 1, kOneDouble, Unary<Ceil>, 0, QY_ARG_DOUBLE},
    {"exp", 1, kOneDouble, Unary<Exp>, 0, QY_ARG_DOUBLE},
    {"log", 1, kOneDouble, Unary<Log>, 0, QY_ARG_DOUBLE},
    {"atan2", 2, kTwoDoubles, Binary<Atan2>, 0, QY_ARG_DOUBLE},
    {"min", 2, kTwoDoubles, Binary<Min>, 0, QY_ARG_DOUBLE},
    {"max", 2, kTwoDoubles, Binary<Max>, 0, QY_ARG_DOUBLE},
    {"pow", 2, kTwoDoubles, Binary<Pow>, 0, QY_ARG_DOUBLE},
    {"clamp", 3, kThreeDoubles, Clamp, 0, QY_ARG_DOUBLE},
};

// "if" and "while" share one entry that merely yields the truth value; acting on it is left to
// whoever runs the script. Only "return" carries the script-return flag and takes an argument of
// arbitrary type.
const FunctionSpec kControlGroup[] = {
    {"if", 1, kOneDouble, Condition, 0, QY_ARG_INT},
    {"while", 1, kOneDouble, Condition, 0, QY_ARG_INT},
    {"return", 1, kOneArbitrary, Return, HOST_FUNCTION_SCRIPT_RETURN, QY_ARG_ARBITRARY},
    {"break", 0, nullptr, Break, 0, QY_ARG_INT},
};

// testpacked is the only one with the packed flag, and its entry reads fixed offsets that depend
// on that layout, so flag and entry have to change together.
const FunctionSpec kTestGroup[] = {
    {"testchar", 1, kOneChar, TestChar, 0, QY_ARG_INT},
    {"teststring", 1, kOneString, TestString, 0, QY_ARG_DOUBLE},
    {"testobject", 1, kOneObject, TestObject, 0, QY_ARG_DOUBLE},
    {"testchannel", 1, kOneChannel, TestChannel, 0, QY_ARG_INT},
    {"testglobal", 1, kOneGlobal, TestGlobal, 0, QY_ARG_DOUBLE},
    {"testpacked", 3, kPackedTypes, TestPacked, HOST_FUNCTION_PACKED, QY_ARG_DOUBLE},
};

// Group.Functions points into Records, so the vector must not grow once the group has been handed
// out.
struct GroupStorage {
    FunctionGroup Group{};
    std::vector<HostFunction> Records;
};

// Held by pointer so that a group keeps its address when this vector grows; the host's list and
// the Next links refer to those addresses.
std::vector<std::unique_ptr<GroupStorage>> gGroups;

template <size_t N>
FunctionGroup* MakeGroup(const char* name, const FunctionSpec (&specs)[N]) {
    auto storage = std::make_unique<GroupStorage>();
    for (const FunctionSpec& s : specs) {
        HostFunction f{};
        f.Name = const_cast<char*>(s.Name);
        f.ArgCount = s.ArgCount;
        f.ArgTypes = s.ArgTypes;
        f.Entry = s.Entry;
        f.Flags = s.Flags;
        f.ReturnType = s.ReturnType;
        storage->Records.push_back(f);
    }
    std::snprintf(storage->Group.Name, sizeof storage->Group.Name, "%s", name);
    storage->Group.Count = static_cast<uint32_t>(storage->Records.size());
    // Taken after the last push_back, since an earlier pointer would dangle as soon as the vector
    // moved its elements.
    storage->Group.Functions = storage->Records.data();
    FunctionGroup* group = &storage->Group;
    gGroups.push_back(std::move(storage));
    return group;
}

// ---- variables and value records -------------------------------------------

std::vector<Variable*> gVariables;  // every variable the stand-in made, in order
std::vector<void*> gRecords;        // items, effects, shader records it made
// Numbers the variables of CompileReport and starts again from zero each time the provider runs.
int gCompileCount = 0;

void ReleaseArgText(sim::Host& host, Arg* arg) {
    if (arg->Flags & ARG_FLAG_OWNS_TEXT) {
        void* text = nullptr;
        std::memcpy(&text, arg->Value, sizeof text);
        // A text is freed only if the host owns the memory. The pointer and the flag are cleared
        // either way, so a second call on the same record does nothing.
        if (text && host.Owns(text)) host.Free(text);
        std::memset(arg->Value, 0, sizeof text);
        arg->Flags &= ~ARG_FLAG_OWNS_TEXT;
    }
}

Variable* NewVariable(int64_t count) {
    sim::Host& host = sim::Host::Get();
    if (count < 1) return nullptr;
    auto* v = static_cast<Variable*>(host.Alloc(static_cast<uint64_t>(count), sizeof(Variable)));
    if (!v) return nullptr;
    // One allocation holds all the records, and each starts with a double as its result type,
    // which CompileReport falls back on when a variable has no tree.
    for (int64_t i = 0; i < count; ++i) v[i].Result.Type = QY_ARG_DOUBLE;
    return v;
}

void InitVariable(Variable* v, int64_t) {
    sim::Host& host = sim::Host::Get();
    if (!v) return;
    // The result text and the error text have to be released before the memset, which clears the
    // whole record including its name, expression and tree links.
    ReleaseArgText(host, &v->Result);
    if (v->ErrorText && host.Owns(v->ErrorText)) host.Free(v->ErrorText);
    std::memset(static_cast<void*>(v), 0, sizeof *v);
    v->Result.Type = QY_ARG_DOUBLE;
}

int64_t StringCopy(char** destination, const char* source) {
    sim::Host& host = sim::Host::Get();
    if (!destination) return 0;
    // The old text goes before the source is read, so the source must not point into the old text.
    // A null source just clears the destination and returns 1; a failed allocation returns 0 and
    // leaves it null.
    if (*destination && host.Owns(*destination)) host.Free(*destination);
    *destination = nullptr;
    if (!source) return 1;
    size_t n = std::strlen(source) + 1;
    auto* copy = static_cast<char*>(host.Alloc(1, n));
    if (!copy) return 0;
    std::memcpy(copy, source, n);
    *destination = copy;
    return 1;
}

Arg* NewArg(int64_t count) {
    sim::Host& host = sim::Host::Get();
    if (count < 1) return nullptr;
    // The pattern for new records matches what ClearArg leaves behind: zeros everywhere but a
    // NodeIndex of -1.
    Arg blank{};
    blank.NodeIndex = -1;
    return static_cast<Arg*>(host.AllocRecords(static_cast<uint64_t>(count), sizeof(Arg), &blank));
}

// Does not look at the flags, so an owned text has to be released before this is called.
void ClearArg(Arg* arg) {
    std::memset(static_cast<void*>(arg), 0, sizeof *arg);
    arg->NodeIndex = -1;
}

// Kept out of line so that the host look-up stays away from the short common path of InitArg and
// InitArgWide.
[[gnu::noinline]] void ReleaseAndClearArg(Arg* arg) {
    ReleaseArgText(sim::Host::Get(), arg);
    ClearArg(arg);
}

// Called twice for every host-function call: the host is looked up only
// for a text to release.
void InitArg(Arg* arg, int64_t) {
    if (!arg) return;
    if (arg->Flags & ARG_FLAG_OWNS_TEXT) return ReleaseAndClearArg(arg);
    ClearArg(arg);
}

// The same clear in three stores, the last one holding NodeIndex.
[[gnu::target("avx")]] void InitArgWide(Arg* arg, int64_t) {
    // The stores cover 32 + 32 + 16 = 80 bytes and put NodeIndex at 64 + 4 = 68. If the record
    // changes size or order, this stops the build before the stores can miss a field.
    static_assert(sizeof(Arg) == 80 && offsetof(Arg, NodeIndex) == 68);
    if (!arg) return;
    if (arg->Flags & ARG_FLAG_OWNS_TEXT) return ReleaseAndClearArg(arg);
    auto* at = reinterpret_cast<uint8_t*>(arg);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 32), _mm256_setzero_si256());
    // _mm_set_epi32 lists the highest lane first, so the -1 as third argument lands in lane 1,
    // which is bytes 68 to 71.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 64), _mm_set_epi32(0, 0, -1, 0));
}

void FreeVariableRecord(sim::Host& host, Variable* v) {
    // The mode drops its tree and stored error when told the variable goes.
    if (host.mode && host.mode->Dispatcher && v->Root) {
        // Builds the same chain as the compile event: Word[3], Word[6], then Word[4] with the
        // variable. It is sent before the texts are freed, so the handler still sees a whole
        // variable.
        HostEvent subject{}, detail{}, event{};
        subject.Word[4] = v;
        detail.Word[6] = &subject;
        event.Word[3] = &detail;
        host.mode->Dispatcher(&event, nullptr, 14, 0x4);
    }
    ReleaseArgText(host, &v->Result);
    // Each text and then the record is freed only if the host owns it. Children are not followed;
    // DeleteAllVariables reaches them through gVariables.
    for (char* text : {v->Name, v->Expression, v->ErrorText})
        if (text && host.Owns(text)) host.Free(text);
    if (host.Owns(v)) host.Free(v);
}

int64_t DeleteAllVariables(int64_t) {
    sim::Host& host = sim::Host::Get();
    std::vector<Variable*> all;
    // The list is taken over before anything is freed, so a nested call finds it empty and cannot
    // free a variable twice. The root is cleared at the end because it would point at released
    // memory.
    all.swap(gVariables);
    for (Variable* v : all) FreeVariableRecord(host, v);
    if (host.iface) host.iface->VariableRoot = nullptr;
    return 1;
}

void CloseExpressionState(sim::Host& host) {
    // Variables go first, while the records they may refer to still exist. The sorted list is
    // released by the mode's own function, which is why that step needs a running mode.
    DeleteAllVariables(1);
    if (host.iface && host.iface->SortedVariables && host.ModeRunning()) {
        using FreeList = void (*)(VariableList**);
        if (auto fn = reinterpret_cast<FreeList>(host.ModeGlobal("FreeVariableList"))) fn(&host.iface->SortedVariables);
    }
    for (void* r : gRecords)
        if (host.Owns(r)) host.Free(r);
    gRecords.clear();
}

// Whatever is allocated here is entered in gRecords and lives until CloseExpressionState, so
// callers must not free it themselves.
void* Record(sim::Host& host, uint64_t size) {
    void* r = host.Alloc(1, size);
    gRecords.push_back(r);
    return r;
}

const char* Copy(sim::Host& host, const std::string& text) {
    auto* copy = static_cast<char*>(Record(host, text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

SIM_PROVIDER(ExpressionServices) {
    gGroups.clear();
    // Only the pointers are forgotten here; the memory behind them is released by the close hook
    // registered below.
    gVariables.clear();
    gRecords.clear();
    gCompileCount = 0;
    FunctionGroup* math = MakeGroup("Math", kMathGroup);
    FunctionGroup* control = MakeGroup("Control", kControlGroup);
    FunctionGroup* test = MakeGroup("Test", kTestGroup);
    // The host sees one list in the order Math, Control, Test. Test ends it, as its Next is still
    // null from the initialisation of GroupStorage.
    math->Next = control;
    control->Next = test;
    host.iface->FunctionGroupList = math;
    host.AddFunction("qyNewVariable", &NewVariable);
    host.AddFunction("qyInitVariable", &InitVariable);
    host.AddFunction("qyStringCopy", &StringCopy);
    host.AddFunction("qyNewArg", &NewArg);
    // InitArgWide is compiled for AVX whatever the rest of the build uses, so the processor is
    // asked first; without AVX its instructions would fault.
    host.AddFunction("qyInitArg", __builtin_cpu_supports("avx") ? &InitArgWide : &InitArg);
    host.AddFunction("DeleteAllVariables", &DeleteAllVariables);
    host.AtClose([&host] { CloseExpressionState(host); });
}

namespace sim {

// Rebuilds the sorted list from the variable tree. It must follow each insertion and renaming, or
// the list would still show the earlier state; if the mode offers no such function the list is
// left alone.
void RelistVariables(Host& host) {
    using CreateList = int64_t (*)(VariableList**, Variable*);
    auto fn = reinterpret_cast<CreateList>(host.ModeGlobal("CreateVariableList"));
    if (fn) fn(&host.iface->SortedVariables, host.iface->VariableRoot);
}

// Adds the variable behind its last sibling, under the parent or at the root, without compiling
// it: the caller does that. The variable stays in gVariables until it is released with all the
// others.
Variable* AddExpressionVariable(Host& host, const std::string& name, const std::string& expression,
                                Variable* parent) {
    Variable* v = NewVariable(1);
    if (!v) return nullptr;
    StringCopy(&v->Name, name.c_str());
    StringCopy(&v->Expression, expression.c_str());
    v->Parent = parent;
    // link is the address of the pointer to fill in, which makes the empty list no special case.
    // With siblings A and B it ends at B's Next and last is B; with none it is the head itself and
    // last stays null.
    Variable** link = parent ? &parent->FirstChild : &host.iface->VariableRoot;
    Variable* last = nullptr;
    while (*link) {
        last = *link;
        link = &(*link)->Next;
    }
    v->Prev = last;
    *link = v;
    gVariables.push_back(v);
    host.iface->ExpressionCount += 1;
    RelistVariables(host);
    return v;
}

void RenameExpressionVariable(Host& host, Variable* variable, const std::string& name) {
    StringCopy(&variable->Name, name.c_str());
    RelistVariables(host);
}

// Replaces the text only. The tree, result and error of the previous text remain until the caller
// compiles again, as the var command does.
void SetVariableExpression(Variable* variable, const std::string& expression) {
    StringCopy(&variable->Expression, expression.c_str());
}

ObjectRecord* AddSceneItem(Host& host, const std::string& name, const std::vector<std::string>& channels) {
    // Made like the host's own items: the scene releases it when it closes.
    auto* item = static_cast<ObjectRecord*>(host.Alloc(1, sizeof(ObjectRecord)));
    if (!item) return nullptr;
    item->Tag = TAG_OBJECT_RECORD;
    item->Type = OBJECT_NULL;
    StringCopy(&item->Name, name.c_str());
    // Names beyond the number of channels an item has are ignored, and a longer name is cut to fit
    // its field with the terminator.
    for (size_t i = 0; i < channels.size() && i < CHANNEL_NAME_COUNT; ++i)
        std::snprintf(item->ChannelNames[i], CHANNEL_NAME_SIZE, "%s", channels[i].c_str());
    // The root is viewed as an item so that its Next can serve as the list head. It is not entered
    // as Prev of the first item, and the delete command relies on that null to know when the head
    // must change.
    auto* root = reinterpret_cast<ObjectRecord*>(&host.iface->ObjectRoot);
    ObjectRecord* last = nullptr;
    ObjectRecord** link = &root->Next;
    while (*link) {
        last = *link;
        link = &(*link)->Next;
    }
    item->Prev = last;
    *link = item;
    // Both totals go up because the new item is of the null type.
    host.iface->ItemCount += 1;
    host.iface->NullCount += 1;
    return item;
}

// Builds an object with its input and output tables and hands it to the scene, without linking it
// into the item tree. The parts come from Record and last until the expression state closes.
ObjectRecord* AddShaderObject(Host& host, const std::string& name, const std::vector<ShaderEntry>& inputs,
                              const std::vector<ShaderEntry>& outputs) {
    auto* object = static_cast<ObjectRecord*>(Record(host, sizeof(ObjectRecord)));
    object->Tag = TAG_OBJECT_RECORD;
    object->Name = const_cast<char*>(Copy(host, name));
    auto* io = static_cast<ShaderIORecord*>(Record(host, sizeof(ShaderIORecord)));
    auto fill = [&](const std::vector<ShaderEntry>& entries, ShaderDescriptor** d, void** values) {
        // An empty list gets no table, just a count of 0. Otherwise there is one descriptor per
        // entry and 32 bytes of value space each, so three inputs reserve 96 bytes.
        if (entries.empty()) return;
        *d = static_cast<ShaderDescriptor*>(Record(host, sizeof(ShaderDescriptor) * entries.size()));
        *values = Record(host, 32 * entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            std::snprintf((*d)[i].Name, sizeof (*d)[i].Name, "%s", entries[i].name.c_str());
            (*d)[i].Kind = entries[i].kind;
        }
    };
    io->InputCount = static_cast<int32_t>(inputs.size());
    io->OutputCount = static_cast<int32_t>(outputs.size());
    fill(inputs, &io->Inputs, &io->InputValues);
    fill(outputs, &io->Outputs, &io->OutputValues);
    object->ShaderData = io;
    scene::AddShaderObject(object);
    return object;
}

// Compiles without computing and returns the lines to print. Each call leaves one more variable in
// the tree, _compile1, _compile2 and so on, so later texts can meet earlier ones. The answer is
// empty if the mode is not running or no variable could be made.
std::vector<std::string> CompileReport(Host& host, const std::string& text) {
    std::vector<std::string> lines;
    if (!host.ModeRunning()) return lines;
    char name[64];
    std::snprintf(name, sizeof name, "_compile%d", ++gCompileCount);
    Variable* v = AddExpressionVariable(host, name, text);
    if (!v) return lines;
    HostEvent subject{}, detail{}, event{};
    subject.Word[4] = v;
    detail.Word[6] = &subject;
    event.Word[3] = &detail;
    host.Dispatch(14, 0x80, &event);
    uint32_t level = v->Flags & 7;
    const char* message = v->ErrorText ? v->ErrorText : "";
    // Levels 1 and 2 end the report with a single error line. Level 4 still counts as success: the
    // "ok" line comes first and the warning follows as a second line.
    if (level == 1 || level == 2) {
        lines.push_back("error " + std::to_string(level) + ": " + message);
        return lines;
    }
    // The tree's result type is preferred, as the variable has not been computed yet; without a
    // tree the type in its Result record is reported.
    uint32_t type = v->Root ? v->Root->ResultType : v->Result.Type;
    lines.push_back(std::string("ok ") + (type < QY_ARG_TYPE_COUNT ? kArgTypeNames[type].Keyword : "UNKNOWN"));
    if (level == 4) lines.push_back(std::string("warning 4: ") + message);
    return lines;
}

}  // namespace sim

SIM_COMMAND("compile", "compile TEXT         compile TEXT as a new expression variable: ok TYPE or error LEVEL: MESSAGE") {
    if (!host.ModeRunning()) {
        std::fprintf(stderr, "hostsim: the mode has been shut down\n");
        return 1;
    }
    // An error in the text is part of the report and still returns 0; 1 is returned only when the
    // mode is not running.
    for (const std::string& line : sim::CompileReport(host, rest)) host.Print(line);
    return 0;
}
