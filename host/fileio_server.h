// The import and export server interface: the records a server library and
// the mode share in place. Server libraries are built separately and read
// these records by byte offset, so every field sits at a fixed place and
// every callback takes fixed-width arguments. Servers include this header
// (and host_interface.h) only.
#pragma once
#include <cstddef>
#include <cstdint>
#include "host/host_interface.h"

struct ModeGlobals;
struct ObjectRecord;
struct MotionBlock;
struct HostImage;
struct FileIOServer;
struct LoadHistory;
struct ImageExportFrame;

// What a server library exports, looked up by name.
inline constexpr const char* kFileImportServersExport = "FileImportServers";  // data: NULL-terminated array of init names
inline constexpr const char* kInitFileImportExport = "InitFileImport";        // function, when the array is absent
inline constexpr const char* kFileExportServersExport = "FileExportServers";
inline constexpr const char* kInitFileExportExport = "InitFileExport";

// The value of FileIOServer::Type: exactly one per server.
enum ServerType : uint32_t {
    SERVER_IMPORT_SCENE = 0x1,
    SERVER_IMPORT_OBJECT = 0x2,
    SERVER_IMPORT_MOTION = 0x4,     // read into the selected item
    SERVER_IMPORT_IMAGE = 0x8,
    SERVER_EXPORT_SCENE = 0x10000,
    SERVER_EXPORT_OBJECT = 0x20000,
    SERVER_EXPORT_MOTION = 0x40000,
    SERVER_EXPORT_IMAGE = 0x80000,
};

// Bits of FileIOServer::Flags.
enum ServerFlags : uint32_t {
    SERVER_ACTIVE = 0x1,             // takes part in loads, filters, format lists, menus, exports
    SERVER_OBJECT_LOADER = 0x2,      // used by QY_ObjectLoadUniversal
    SERVER_OWN_EXTENSIONS = 0x4,     // its export requester offers only its own extensions
    SERVER_NO_LOAD_HISTORY = 0x8,    // iLoad_History is off while it loads a scene
    SERVER_NO_REQUESTER = 0x10,      // exporting asks for no file name
};

// Load modes handed to an object server's LoadFile.
enum ObjectLoadMode : int32_t {
    OBJECT_LOAD = 1,
    OBJECT_LOAD_REPLACE = 2,
    OBJECT_LOAD_POINTS = 4,
    OBJECT_LOAD_REPLACE_KEEP_SURFACES = 34,
};

// Callbacks. Integer results are 32-bit, nonzero for success unless noted.
// The trailing words the mode passes as 0 are 64-bit slots.
using ServerInitFn = int32_t (*)(HostInterface* host, FileIOServer* record);  // result ignored
using IdentifyFileFn = int32_t (*)(const char* path);
// Import, scene (Type 1): path, placement flags, load history or NULL, 0, 0.
using LoadSceneFn = int32_t (*)(const char* path, uint32_t flags, LoadHistory* history, int64_t zero1, int64_t zero2);
// Import, object (Type 2): object (in/out), path, two option words, load
// mode, the server's own record, layer index, 0. Result: layers in the file.
using LoadObjectFn = int32_t (*)(ObjectRecord** object, const char* path, uint32_t option1, uint32_t option2,
                                 int32_t mode, FileIOServer* server, int32_t layer, int64_t zero);
// Import, motion (Type 4): path, the current item's record.
using LoadMotionFn = int32_t (*)(const char* path, ObjectRecord* item);
// Export, scene (Type 0x10000): path (empty without requester), 0, 0, 0.
using SaveSceneFn = int32_t (*)(const char* path, int64_t zero1, int64_t zero2, int64_t zero3);
// Export, object (Type 0x20000): the current item's record, path, 4.
using SaveObjectFn = int32_t (*)(ObjectRecord* object, const char* path, int32_t four);
// Export, motion (Type 0x40000): path, the item's record, its Motion block.
using SaveMotionFn = int32_t (*)(const char* path, ObjectRecord* item, MotionBlock* motion);
// Export, image (Type 0x80000): version (1 or 2), 0, the frame, 0.
using SaveImageFn = int32_t (*)(int32_t version, int64_t zero1, ImageExportFrame* frame, int64_t zero2);
using FreeLoadedObjectFn = void (*)(ObjectRecord* object);
using ShutdownServerFn = void (*)();
using GetServerGlobalFn = void* (*)(const char* name);
using FileCallback = void (*)();  // the LoadFile/SaveFile slot, untyped

constexpr int SERVER_FILE_NAME_SIZE = 260;
constexpr int SERVER_NAME_SIZE = 160;

// One server: 1,912 bytes, allocated zero-filled by the mode, filled by the
// server's init function. Bytes not named here are reserved and stay zero.
struct FileIOServer {
    uint8_t Reserved0[132];
    char FileName[SERVER_FILE_NAME_SIZE];   // library file name, set by the mode
    uint8_t Reserved392[776];
    float Version;                          // image export: 1.0 or 2.0
    uint32_t Flags;                         // ServerFlags
    uint32_t Type;                          // ServerType
    char Name[SERVER_NAME_SIZE];            // display name; last byte forced to NUL by the mode
    int32_t ExtensionCount;
    char** Extensions;                      // without the dot; [0] is the main extension
    char** Descriptions;                    // parallel to Extensions, may be NULL
    ModeGlobals* Globals;                   // set by the mode
    uint8_t Reserved1368[8];
    void* Module;                           // the library handle, set by the mode
    uint8_t Reserved1384[64];
    IdentifyFileFn IdentifyFile;
    // LoadFile (import) / SaveFile (export): one slot whose signature
    // depends on Type. Set and read it under the member of its kind.
    union {
        FileCallback LoadFile;
        FileCallback SaveFile;
        LoadSceneFn LoadScene;
        LoadObjectFn LoadObject;
        LoadMotionFn LoadMotion;
        SaveSceneFn SaveScene;
        SaveObjectFn SaveObject;
        SaveMotionFn SaveMotion;
        SaveImageFn SaveImage;
    };
    FreeLoadedObjectFn FreeLoadedObject;
    ServerInitFn ImportInit;                // set by the mode
    ServerInitFn ExportInit;                // set by the mode
    ShutdownServerFn ShutdownServer;
    uint8_t Reserved1496[48];
    GetServerGlobalFn GetServerGlobal;
    uint8_t Reserved1552[336];
    FileIOServer* Next;                     // NULL at the end of the chain
    FileIOServer* Prev;                     // the first record points to the chain's head
    uint8_t Reserved1904[8];
};
static_assert(sizeof(FileIOServer) == 1912);
static_assert(offsetof(FileIOServer, FileName) == 132);
static_assert(offsetof(FileIOServer, Version) == 1168);
static_assert(offsetof(FileIOServer, Flags) == 1172);
static_assert(offsetof(FileIOServer, Type) == 1176);
static_assert(offsetof(FileIOServer, Name) == 1180);
static_assert(offsetof(FileIOServer, ExtensionCount) == 1340);
static_assert(offsetof(FileIOServer, Extensions) == 1344);
static_assert(offsetof(FileIOServer, Descriptions) == 1352);
static_assert(offsetof(FileIOServer, Globals) == 1360);
static_assert(offsetof(FileIOServer, Module) == 1376);
static_assert(offsetof(FileIOServer, IdentifyFile) == 1448);
static_assert(offsetof(FileIOServer, LoadFile) == 1456);
static_assert(offsetof(FileIOServer, SaveFile) == 1456);
static_assert(offsetof(FileIOServer, FreeLoadedObject) == 1464);
static_assert(offsetof(FileIOServer, ImportInit) == 1472);
static_assert(offsetof(FileIOServer, ExportInit) == 1480);
static_assert(offsetof(FileIOServer, ShutdownServer) == 1488);
static_assert(offsetof(FileIOServer, GetServerGlobal) == 1544);
static_assert(offsetof(FileIOServer, Next) == 1888);
static_assert(offsetof(FileIOServer, Prev) == 1896);
static_assert(sizeof(float) == 4);

// The two chains: 3,840 bytes, published as "TarnexFileLists". Only the
// heads' Next fields are used; a chain is walked from there along Next.
struct FileIOServerTable {
    uint32_t ImportCount;          // records made, active or not
    uint32_t Pad4;
    FileIOServer ImportHead;
    uint32_t ExportCount;
    uint32_t Pad1924;
    FileIOServer ExportHead;
};
static_assert(sizeof(FileIOServerTable) == 3840);
static_assert(offsetof(FileIOServerTable, ImportCount) == 0);
static_assert(offsetof(FileIOServerTable, ImportHead) == 8);
static_assert(offsetof(FileIOServerTable, ImportHead.Next) == 1896);
static_assert(offsetof(FileIOServerTable, ExportCount) == 1920);
static_assert(offsetof(FileIOServerTable, ExportHead) == 1928);
static_assert(offsetof(FileIOServerTable, ExportHead.Next) == 3816);

// One (extension, description) pair of a format list: 24 bytes. A format
// list is an array of FORMAT_LIST_SLOTS entry pointers ending at the first
// NULL slot.
struct FormatListEntry {
    FileIOServer* Server;    // NULL in the object import list and a server's own list
    char* Extension;         // own copy
    char* Description;       // own copy, or NULL
};
static_assert(sizeof(FormatListEntry) == 24);
static_assert(offsetof(FormatListEntry, Server) == 0);
static_assert(offsetof(FormatListEntry, Extension) == 8);
static_assert(offsetof(FormatListEntry, Description) == 16);
constexpr int FORMAT_LIST_SLOTS = 512;
constexpr int FORMAT_LIST_MAX_ENTRIES = FORMAT_LIST_SLOTS - 1;

// The record a scene server fills while it loads: 32 bytes.
struct LoadHistory {
    int32_t Count;           // number of lines
    int32_t Pad4;
    char** Lines;            // owned lines in an owned array
    uint64_t Reserved16;     // left zero
    uint64_t Reserved24;     // left zero; handed to the display, unused
};
static_assert(sizeof(LoadHistory) == 32);
static_assert(offsetof(LoadHistory, Count) == 0);
static_assert(offsetof(LoadHistory, Lines) == 8);
static_assert(offsetof(LoadHistory, Reserved16) == 16);
static_assert(offsetof(LoadHistory, Reserved24) == 24);

// Image export. The row provider a frame carries is called by the server
// inside its SaveFile with (any word, its writer record, flags); it always
// answers -1.
using ImageRowProviderFn = int32_t (*)(int64_t word, void* writer, uint32_t flags);

// Row-provider flags.
enum ImageRowFlags : uint32_t {
    IMAGE_ROWS_ALPHA = 0x1,      // version 1.0: alpha rows wanted
    IMAGE_ROWS_TOP_DOWN = 0x2,   // otherwise bottom up
};

// Pixel formats of the version 2.0 rows.
enum ImagePixelFormat : int32_t {
    IMAGE_PIXEL_RGB8 = 0,        // 3 bytes
    IMAGE_PIXEL_RGB_FLOAT = 4,   // 3 floats, byte / 255.0
    IMAGE_PIXEL_RGBA8 = 5,       // 4 bytes, alpha 0 without an alpha plane
    IMAGE_PIXEL_RGBA_FLOAT = 6,  // 4 floats, alpha 0.0 without an alpha plane
};

// What SaveQYImage hands to an image server's SaveFile: 56 bytes.
struct ImageExportFrame {
    uint64_t Reserved0;
    uint32_t Reserved8;
    int32_t Format;                    // version 2.0: 5 with alpha, else 0; version 1.0: 0
    const char* File;
    uint64_t Reserved24;
    ImageRowProviderFn RowProvider;
    HostImage* Image;
    uint64_t Reserved48;
};
static_assert(sizeof(ImageExportFrame) == 56);
static_assert(offsetof(ImageExportFrame, Format) == 12);
static_assert(offsetof(ImageExportFrame, File) == 16);
static_assert(offsetof(ImageExportFrame, RowProvider) == 32);
static_assert(offsetof(ImageExportFrame, Image) == 40);
static_assert(offsetof(ImageExportFrame, Reserved48) == 48);

// Version 1.0 writer, built by the server.
using ImageRowBeginFn = int32_t (*)(void* context, uint32_t width, uint32_t height, uint32_t flags);
using ImageRowFn = int32_t (*)(void* context, int32_t row, const uint8_t* rgb, const uint8_t* alpha);  // -1 stops
using ImageRowEndFn = int32_t (*)(void* context, int32_t status);  // status 0 or -1
struct ImageRowWriter {
    uint64_t Reserved0;
    void* Context;
    ImageRowBeginFn Begin;
    ImageRowFn Row;
    ImageRowEndFn End;
    HostImage* Image;
};
static_assert(sizeof(ImageRowWriter) == 48);
static_assert(offsetof(ImageRowWriter, Context) == 8);
static_assert(offsetof(ImageRowWriter, Begin) == 16);
static_assert(offsetof(ImageRowWriter, Row) == 24);
static_assert(offsetof(ImageRowWriter, End) == 32);
static_assert(offsetof(ImageRowWriter, Image) == 40);

// Version 2.0 writer, built by the server.
using ImageRowBegin2Fn = int32_t (*)(void* context, uint32_t width, uint32_t height);
using ImageRow2Fn = int32_t (*)(void* context, int32_t row, const void* pixels);  // -1 stops
struct ImageRowWriter2 {
    int32_t Format;                    // ImagePixelFormat wanted
    int32_t Pad4;
    void* Context;
    ImageRowEndFn End;
    ImageRowBegin2Fn Begin;
    uint64_t Reserved32;
    ImageRow2Fn Row;
    uint64_t Reserved48;
    HostImage* Image;
};
static_assert(sizeof(ImageRowWriter2) == 64);
static_assert(offsetof(ImageRowWriter2, Format) == 0);
static_assert(offsetof(ImageRowWriter2, Context) == 8);
static_assert(offsetof(ImageRowWriter2, End) == 16);
static_assert(offsetof(ImageRowWriter2, Begin) == 24);
static_assert(offsetof(ImageRowWriter2, Row) == 40);
static_assert(offsetof(ImageRowWriter2, Image) == 56);
