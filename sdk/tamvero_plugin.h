/*
 * Tamvero script plug-ins: what a plug-in library exports and what it
 * receives from the engine. Usable from C and C++; nothing else of the
 * engine is needed to build a plug-in.
 *
 * A plug-in is an ELF shared object for this machine. A script names it with
 *     import "name";
 * and the engine tries, in order: name, lib/name.dll, name.so, lib/name.so
 * (each against the system's current directory), then the plug-ins installed
 * with the player. Files that are not ELF objects for this machine are
 * skipped.
 *
 * Calling convention (System V x86-64 C throughout)
 * -------------------------------------------------
 * Every plug-in function and every entry point is a TvBuiltin: it receives
 * the address of the 32-bit argument words and returns one 32-bit word. The
 * number of arguments is not passed. Texts and buffers arrive as 32-bit
 * script addresses: TV_PTR(word) turns one into a pointer.
 *
 * Exports:
 *   InquireFunction      required; returns the native address of a TvFunction
 *                        list ended by an entry whose function is NULL. The
 *                        list and its names must lie in the library itself.
 *   SetScriptSDK         word 0: script address of the SdkRecord (0 when the
 *                        engine has none, as in "script/gameinit.c"); sent
 *                        again whenever the engine's pools are rebuilt.
 *   fInitHWND            word 0: the main window (SDL window ID; 0 before
 *                        the window exists).
 *   fSetCurrentDirectory word 0: script address of the current directory text.
 *   fSetFindPath         word 0: the same text.
 * They are called in that order, once per load.
 *
 * The SDK function table
 * ----------------------
 * Record word TV_SDK_FUNCTIONS is the script address of the table. Each entry
 * is a 32-bit address of a native function (read it with TV_SDK_ENTRY).
 * Method entries (8 bytes: address, then an adjustment word that is 0) take
 * the object's 32-bit script address first, then the operation's arguments
 * as C parameters: integers as int32_t, a rectangle "as four words" as four
 * int32_t (left, top, right, bottom; right and bottom exclusive), the address
 * of a rectangle or a text as uint32_t, scales as double. Plain entries (4
 * bytes) take no object. Results are int32_t; results that are addresses or
 * handles (surfaces, palettes, device contexts, created objects, memory) are
 * uint32_t. An object that is not live (an element of a pool that has been
 * rebuilt since, a destroyed object, a family missing from the engine) gets
 * the operation's empty-slot result: 0 for tests and handles, 1 for
 * operations that report failure, -1 for drawing operations.
 *
 * Objects a plug-in hands to the engine (rectangles, texts, event-hub
 * objects) must lie in script memory: allocate it with TV_SDK_ALLOCATE.
 */
#ifndef TAMVERO_PLUGIN_H
#define TAMVERO_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
#define TV_BOOL bool
#else
#define TV_BOOL _Bool
#endif

typedef int32_t (*TvBuiltin)(int32_t* words);

typedef struct TvFunction {
  const char* name;
  TvBuiltin function;
} TvFunction;

/* A script address as a pointer, and back. */
#define TV_PTR(address) ((void*)(uintptr_t)(uint32_t)(address))
#define TV_ADDR(pointer) ((uint32_t)(uintptr_t)(pointer))

/* Export names. */
#define TV_EXPORT __attribute__((visibility("default")))

/* SdkRecord: thirteen 32-bit words; byte offsets. The pool and device words
 * are refreshed every time the record is read. */
enum {
  TV_SDK_FUNCTIONS = 0,     /* script address of the function table */
  TV_SDK_PLANE_POOL = 4,    /* plane n lies at pool + n * element size */
  TV_SDK_PLANE_COUNT = 8,
  TV_SDK_PLANE_SIZE = 12,   /* 80 */
  TV_SDK_SOUND_POOL = 16,   /* sound n lies at pool + n * element size */
  TV_SDK_SOUND_COUNT = 20,
  TV_SDK_SOUND_SIZE = 24,   /* 32 */
  TV_SDK_DISPLAY = 28,
  TV_SDK_MIDI_OUTPUT = 32,
  TV_SDK_CD = 36,
  TV_SDK_KEYBOARD = 40,
  TV_SDK_JOYSTICK = 44,
  TV_SDK_MIDI_INPUT = 48,
  TV_SDK_RECORD_SIZE = 52
};

/* SdkFunctionTable: byte offsets. M = method entry (object first), P = plain. */
enum {
  /* planes (M, object = plane) */
  TV_SDK_PLANE_SURFACE = 0,          /* () -> surface handle, 0 without pixels */
  TV_SDK_PLANE_PALETTE = 8,          /* () -> palette handle, 0 without palette */
  TV_SDK_PLANE_LOAD_BITMAP = 16,     /* (uint32_t file, int32_t usePalette) -> 0 ok */
  TV_SDK_PLANE_LOAD_BITMAP_W = 24,   /* (uint32_t file8, uint32_t fileOther, int32_t usePalette) */
  TV_SDK_PLANE_RELEASE = 32,         /* () */
  TV_SDK_PLANE_GET_SIZE = 40,        /* (uint32_t width, uint32_t height: word addresses) */
  TV_SDK_PLANE_COLOR_KEY_RGB = 48,   /* (int32_t r, int32_t g, int32_t b) */
  TV_SDK_PLANE_COLOR_KEY_POS = 56,   /* (int32_t x, int32_t y) */
  TV_SDK_BLT = 64,                   /* (x, y) */
  TV_SDK_BLT_RECT = 72,              /* (x, y, l, t, r, b) */
  TV_SDK_BLT_FAST = 80,              /* (x, y) */
  TV_SDK_BLT_FAST_RECT = 88,         /* (x, y, l, t, r, b) */
  TV_SDK_BLEND_BLT = 96,             /* (x, y, sr, sg, sb, dr, dg, db) */
  TV_SDK_BLEND_BLT_RECT = 104,       /* (x, y, l, t, r, b, sr, sg, sb, dr, dg, db) */
  TV_SDK_CLIP_BLT = 112,             /* (x, y, cl, ct, cr, cb) */
  TV_SDK_CLIP_BLT_RECT = 120,        /* (x, y, l, t, r, b, cl, ct, cr, cb) */
  TV_SDK_CLIP_BLT_FAST = 128,        /* (x, y, cl, ct, cr, cb) */
  TV_SDK_CLIP_BLT_FAST_RECT = 136,   /* (x, y, l, t, r, b, cl, ct, cr, cb) */
  TV_SDK_CLIP_BLEND_BLT = 144,       /* (x, y, sr, sg, sb, dr, dg, db, cl, ct, cr, cb) */
  TV_SDK_CLIP_BLEND_BLT_RECT = 152,  /* (x, y, l, t, r, b, sr..db, cl, ct, cr, cb) */
  TV_SDK_BLT_R = 160,                /* (x, y, double rx, double ry) */
  TV_SDK_BLT_RECT_R = 168,           /* (x, y, uint32_t rect, double rx, double ry) */
  TV_SDK_BLT_FAST_R = 176,           /* (x, y, double rx, double ry) */
  TV_SDK_BLT_FAST_RECT_R = 184,      /* (x, y, uint32_t rect, double rx, double ry) */
  TV_SDK_CLIP_BLT_R = 192,           /* (x, y, uint32_t clip, double rx, double ry) */
  TV_SDK_CLIP_BLT_RECT_R = 200,      /* (x, y, uint32_t rect, uint32_t clip, double rx, double ry) */
  TV_SDK_CLIP_BLT_FAST_R = 208,      /* (x, y, uint32_t clip, double rx, double ry) */
  TV_SDK_CLIP_BLT_FAST_RECT_R = 216, /* (x, y, uint32_t rect, uint32_t clip, double rx, double ry) */
  TV_SDK_BLEND_BLT_R = 224,          /* (x, y, sr..db, double rx, double ry) */
  TV_SDK_BLEND_BLT_RECT_R = 232,     /* (x, y, uint32_t rect, sr..db, double rx, double ry) */
  TV_SDK_CLIP_BLEND_BLT_R = 240,     /* (x, y, sr..db, uint32_t clip, double rx, double ry) */
  TV_SDK_CLIP_BLEND_BLT_RECT_R = 248,/* (x, y, uint32_t rect, sr..db, uint32_t clip, double rx, double ry) */
  TV_SDK_ENABLE_BLEND_COLOR_KEY = 256, /* (int32_t on) */
  TV_SDK_FLUSH_BLT = 264,            /* (l, t, r, b) */
  TV_SDK_MOSAIC_BLT = 272,           /* (l, t, r, b, int32_t size) */
  TV_SDK_CREATE_SURFACE = 280,       /* (int32_t width, int32_t height) */
  TV_SDK_PLANE_BEGIN_PAINT = 288,    /* () -> device-context handle, 0 refused */
  TV_SDK_PLANE_END_PAINT = 296,      /* () */
  TV_SDK_SWAP_TO_SECONDARY = 304,    /* () */
  TV_SDK_NEW_PLANE = 312,            /* P () -> plane address */
  TV_SDK_DELETE_PLANE = 316,         /* P (uint32_t plane), 0 allowed */
  /* display (M, object = record word TV_SDK_DISPLAY) */
  TV_SDK_SET_FILL_COLOR = 320,       /* (int32_t raw) */
  TV_SDK_SET_FILL_COLOR_RGB = 328,   /* (int32_t r, int32_t g, int32_t b) */
  TV_SDK_GET_DEPTH = 336,            /* () */
  TV_SDK_CLEAR_SECONDARY = 344,      /* () */
  TV_SDK_CLEAR_SECONDARY_RECT = 352, /* (l, t, r, b) */
  TV_SDK_SET_SECONDARY_OFFSET = 360, /* (x, y) */
  TV_SDK_BEGIN_PAINT_SECONDARY = 368,/* () -> device-context handle, 0 refused */
  TV_SDK_END_PAINT_SECONDARY = 376,  /* () */
  TV_SDK_REALIZE_PALETTE = 384,      /* (uint32_t plane) */
  TV_SDK_SET_BRIGHTNESS = 392,       /* (int32_t brightness) */
  TV_SDK_FLUSH_PALETTE = 400,        /* () */
  TV_SDK_SCREEN_PALETTE = 408,       /* () -> palette handle */
  TV_SDK_SECONDARY = 416,            /* () -> surface handle */
  /* sounds (M, object = sound) */
  TV_SDK_SOUND_LOAD = 424,           /* (uint32_t file) */
  TV_SDK_SOUND_RELEASE = 432,
  TV_SDK_SOUND_PLAY = 440,
  TV_SDK_SOUND_STOP = 448,
  TV_SDK_SOUND_IS_PLAYING = 456,
  TV_SDK_SOUND_PAUSE = 464,
  TV_SDK_SOUND_REPLAY = 472,
  TV_SDK_SOUND_SET_VOLUME = 480,     /* (int32_t volume) */
  TV_SDK_SOUND_VOLUME = 488,
  TV_SDK_SOUND_LOOP_MODE = 496,      /* (int32_t on) */
  TV_SDK_NEW_SOUND = 504,            /* P */
  TV_SDK_DELETE_SOUND = 508,         /* P (uint32_t sound) */
  /* files (M, object = file) */
  TV_SDK_FILE_READ = 512,            /* (uint32_t name) -> 0 ok */
  TV_SDK_FILE_MEMORY = 520,          /* () -> script address of the contents */
  TV_SDK_FILE_SIZE = 528,
  TV_SDK_FILE_CLOSE = 536,
  TV_SDK_FILE_WRITE = 544,           /* (uint32_t name, uint32_t data, int32_t count) */
  TV_SDK_FILE_READ_LINE = 552,       /* (uint32_t buffer of 256 bytes) */
  TV_SDK_FILE_READ_QUOTED = 560,     /* (uint32_t buffer) */
  TV_SDK_FILE_READ_DATA = 568,       /* (uint32_t buffer, int32_t count) */
  TV_SDK_NEW_FILE = 576,             /* P */
  TV_SDK_DELETE_FILE = 580,          /* P (uint32_t file) */
  /* MIDI output (M, object = record word TV_SDK_MIDI_OUTPUT) */
  TV_SDK_MIDI_LOAD = 584,            /* (uint32_t file) */
  TV_SDK_MIDI_RELEASE = 592,
  TV_SDK_MIDI_PLAY = 600,
  TV_SDK_MIDI_REPLAY = 608,
  TV_SDK_MIDI_STOP = 616,
  TV_SDK_MIDI_STOP2 = 624,
  TV_SDK_MIDI_IS_PLAYING = 632,
  TV_SDK_MIDI_LOOP_MODE = 640,       /* (int32_t flag) */
  /* CD (M, object = record word TV_SDK_CD) */
  TV_SDK_CD_OPEN = 648,
  TV_SDK_CD_CLOSE = 656,
  TV_SDK_CD_STOP = 664,
  TV_SDK_CD_PAUSE = 672,
  TV_SDK_CD_REPLAY = 680,
  TV_SDK_CD_PLAY_FROM_START = 688,
  TV_SDK_CD_PLAY = 696,              /* (int32_t track) */
  TV_SDK_CD_IS_PLAYING = 704,
  TV_SDK_CD_LOOP_MODE = 712,         /* (int32_t on) */
  TV_SDK_CD_SONG_MAX = 720,
  TV_SDK_CD_EJECT = 728,             /* (int32_t open) */
  /* event hub (M, object = hub) */
  TV_SDK_HUB_CLEAR = 736,            /* () */
  TV_SDK_HUB_ADD = 744,              /* (uint32_t object) -> count */
  TV_SDK_HUB_REMOVE = 752,           /* (uint32_t object) */
  TV_SDK_HUB_CALL_ALL = 760,         /* () first virtual of every object */
  TV_SDK_HUB_CLEAR_CHANNELS = 768,   /* () */
  TV_SDK_HUB_CHANNEL_ADD = 776,      /* (int32_t channel, uint32_t object, int32_t value) */
  TV_SDK_HUB_CHANNEL_REMOVE = 784,   /* (int32_t channel, uint32_t object, int32_t value) */
  TV_SDK_HUB_CHANNEL_CALL2 = 792,    /* (int32_t channel) -> 1 when one answered true */
  TV_SDK_HUB_CHANNEL_CALL3 = 800,    /* (int32_t channel) */
  TV_SDK_NEW_HUB = 808,              /* P */
  TV_SDK_DELETE_HUB = 812,           /* P (uint32_t hub) */
  /* game timers (M, object = timer) */
  TV_SDK_TIMER_RESET = 816,
  TV_SDK_TIMER_GET = 824,
  TV_SDK_TIMER_PAUSE = 832,
  TV_SDK_TIMER_RESTART = 840,
  TV_SDK_NEW_TIMER = 848,            /* P */
  TV_SDK_DELETE_TIMER = 852,         /* P (uint32_t timer) */
  /* (M, object = plane) */
  TV_SDK_SAVE_BITMAP = 856,          /* (uint32_t file, l, t, r, b) */
  /* script memory for plug-ins (P) */
  TV_SDK_ALLOCATE = 864,             /* (uint32_t bytes) -> zeroed block, 0 when none */
  TV_SDK_FREE = 868,                 /* (uint32_t block) blocks of TV_SDK_ALLOCATE only */
  TV_SDK_IS_READABLE = 872,          /* (uint32_t address, uint32_t bytes) -> 1 / 0 */
  TV_SDK_IS_WRITABLE = 876,          /* (uint32_t address, uint32_t bytes) -> 1 / 0 */
  TV_SDK_TABLE_SIZE = 880
};

/* The event hub: at most 16 listed objects, channels 0 to 87. An object is
 * a plug-in object in script memory whose first 8 bytes point to a table of
 * three functions (a C++ class with three virtual functions and no virtual
 * destructor before them has this layout). */
enum { TV_HUB_OBJECTS = 16, TV_HUB_CHANNELS = 88 };
typedef struct TvHubObject TvHubObject;
typedef struct TvHubOperations {
  void (*first)(TvHubObject* self);
  TV_BOOL (*second)(TvHubObject* self, int32_t value);
  TV_BOOL (*third)(TvHubObject* self, int32_t value);
} TvHubOperations;
struct TvHubObject {
  const TvHubOperations* operations;
};

/* Reading the record and the table. */
#define TV_SDK_WORD(record, offset) (((const uint32_t*)TV_PTR(record))[(offset) / 4])
#define TV_SDK_ENTRY(record, offset) (((const uint32_t*)TV_PTR(TV_SDK_WORD(record, TV_SDK_FUNCTIONS)))[(offset) / 4])
/* An entry as a callable function of the given type. */
#define TV_SDK_CALLABLE(type, record, offset) ((type)TV_PTR(TV_SDK_ENTRY(record, offset)))

#ifdef __cplusplus
}
#endif

#endif /* TAMVERO_PLUGIN_H */
