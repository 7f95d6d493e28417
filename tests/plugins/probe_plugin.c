/* A plug-in for the interface's tests, built against the public header
 * only. It records how the engine calls its entry points and, on request,
 * calls every entry of the SDK table with an object of its family. The
 * checks answer 0 when all is well, else the line of the first failure. */
#include <stdbool.h>
#include <stdint.h>
#include <string.h>

#include "tamvero_plugin.h"
#include "tests/plugins/probe_state.h"

#ifndef PROBE_ID
/* A build can set another number on the command line, so that scripts can tell which of two loaded
   probes answered ProbeId. */
#define PROBE_ID 1
#endif

/* Exported under a plain C name, so a test can find it with dlsym and read what the engine did. It
   starts zeroed, and the logs and text copies rely on that. */
TV_EXPORT ProbeState probe_state;

/* Appends a letter to the order log. It writes no terminator: the buffer starts as zeros and its
   last byte is never written, so the string stays closed. Letters that no longer fit are dropped. */
static void Note(char c) {
  size_t n = strlen(probe_state.order);
  if (n + 1 < sizeof probe_state.order) probe_state.order[n] = c;
}

/* Copies a text from script memory, with a null pointer giving an empty string. At most 259 bytes
   are copied, and a text that long gets no terminator from strncpy, so the zero byte after it in
   probe_state has to close it. */
static void CopyText(char* out, int32_t address) {
  const char* text = TV_PTR(address);
  strncpy(out, text ? text : "", 259);
}

/* `w` holds the argument words. The engine calls this at import and again after a pool rebuild, so
   the newest record address replaces the old one and sdkCalls tells how often that happened. */
TV_EXPORT int32_t SetScriptSDK(int32_t* w) {
  Note('S');
  probe_state.sdkCalls++;
  probe_state.record = (uint32_t)w[0];
  return 0;
}
/* Keeps the window word as it came; it is 0 when the engine runs inside the test process. */
TV_EXPORT int32_t fInitHWND(int32_t* w) {
  Note('H');
  probe_state.window = (uint32_t)w[0];
  return 0;
}
/* The text is copied at once, so the test can compare it later without relying on the engine's
   string still being there. */
TV_EXPORT int32_t fSetCurrentDirectory(int32_t* w) {
  Note('C');
  CopyText(probe_state.directory, w[0]);
  return 0;
}
TV_EXPORT int32_t fSetFindPath(int32_t* w) {
  Note('F');
  CopyText(probe_state.findPath, w[0]);
  return 0;
}

/* --- the table ------------------------------------------------------- */

#define R probe_state.record
/* Goes through the record on each use instead of keeping a pointer. R must not be 0, and the
   caller's cast has to match the entry's real signature, as nothing checks it. */
#define ENTRY(offset) TV_PTR(TV_SDK_ENTRY(R, offset))
/* Leaves the enclosing function with the current line number. Lines start at 1, so 0 stays free to
   mean success. The do/while makes it a single statement, which lets it stand as the body of a for
   without braces. */
#define CHECK(condition) \
  do {                   \
    if (!(condition)) return __LINE__; \
  } while (0)

/* In the M types the number counts the 32-bit words that follow the object's address. M16, for
   example, is position 2 + source rectangle 4 + blend values 6 + clip rectangle 4. */
typedef int32_t (*M0)(uint32_t);
typedef int32_t (*M1)(uint32_t, int32_t);
typedef int32_t (*M2)(uint32_t, int32_t, int32_t);
typedef int32_t (*M3)(uint32_t, int32_t, int32_t, int32_t);
typedef int32_t (*M4)(uint32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*M5)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*M6)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*M8)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*M10)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t);
typedef int32_t (*M12)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t, int32_t, int32_t);
typedef int32_t (*M16)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
/* The zoom factors are doubles, so these forms need types of their own: calling such an entry
   through an all-integer type would be undefined. */
typedef int32_t (*Scaled)(uint32_t, int32_t, int32_t, double, double);
/* The scaled forms take a rectangle as the address of four words, where the plain ones spell out
   its sides. The address is a source rectangle for some entries and a clip rectangle for others. */
typedef int32_t (*RectScaled)(uint32_t, int32_t, int32_t, uint32_t, double, double);
typedef int32_t (*TwoRectScaled)(uint32_t, int32_t, int32_t, uint32_t, uint32_t, double, double);
typedef int32_t (*BlendScaled)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               double, double);
/* The source rectangle comes before the six blend values; in BlendClipScaled the clip rectangle
   comes after them. Mixing the two up would pass an address as a blend value. */
typedef int32_t (*RectBlendScaled)(uint32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   int32_t, double, double);
typedef int32_t (*BlendClipScaled)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   uint32_t, double, double);
typedef int32_t (*RectBlendClipScaled)(uint32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t,
                                       int32_t, int32_t, uint32_t, double, double);
/* Takes no object and answers the new one's address, or 0 when none could be made. */
typedef uint32_t (*New)(void);
typedef int32_t (*Delete)(uint32_t);
typedef uint32_t (*Allocate)(uint32_t);
typedef int32_t (*Check2)(uint32_t, uint32_t);
/* An object and one address. Besides texts it serves buffers, a plane handed to the display and
   listeners handed to the hub. */
typedef int32_t (*Text1)(uint32_t, uint32_t);
typedef int32_t (*Text2)(uint32_t, uint32_t, uint32_t);
typedef int32_t (*Text1Flag)(uint32_t, uint32_t, int32_t);
typedef int32_t (*Text2Flag)(uint32_t, uint32_t, uint32_t, int32_t);
typedef int32_t (*Write3)(uint32_t, uint32_t, uint32_t, int32_t);
typedef int32_t (*Save5)(uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*Mosaic)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
/* The hub, the channel number, the listener's address and the value its calls are sorted by. */
typedef int32_t (*ChannelEntry)(uint32_t, int32_t, uint32_t, int32_t);

/* Blocks come from the engine's script memory, because the table takes 32-bit addresses and a
   pointer from malloc might not fit one. Most are not freed here but left for the engine's end. */
static uint32_t Memory(uint32_t bytes) { return ((Allocate)TV_PTR(TV_SDK_ENTRY(R, TV_SDK_ALLOCATE)))(bytes); }
/* Puts a C string where the engine can read it, with one byte more for the terminator. Answers 0,
   with nothing copied, when there is no memory. */
static uint32_t Text(const char* s) {
  uint32_t a = Memory((uint32_t)strlen(s) + 1);
  if (a != 0) strcpy(TV_PTR(a), s);
  return a;
}
/* Computed afresh from the record, so it follows a rebuilt pool: with elements of 80 bytes, plane
   2 is the pool's address + 160. The number is not checked against the plane count. */
static uint32_t Plane(int n) {
  return TV_SDK_WORD(R, TV_SDK_PLANE_POOL) + (uint32_t)n * TV_SDK_WORD(R, TV_SDK_PLANE_SIZE);
}
/* Four words in the order left, top, right, bottom. Right and bottom lie one past the last pixel:
   (0, 0, 2, 2) is the whole 2 x 2 picture. */
static uint32_t RectOf(int32_t l, int32_t t, int32_t r, int32_t b) {
  uint32_t a = Memory(16);
  int32_t* w = TV_PTR(a);
  w[0] = l, w[1] = t, w[2] = r, w[3] = b;
  return a;
}

/* Plane 1 is made 8 x 4; plane 2 holds "pic.bmp" (the test's 2 x 2
 * picture) and is drawn by every form. The drawing ends with four forms at
 * known places the test looks at: Blt at (100, 10), BltFast at (110, 10),
 * BltRect of its left column at (120, 10) and BltR doubled at (130, 10). */
static int32_t Planes(void) {
  const uint32_t p1 = Plane(1), p2 = Plane(2);
  /* Room for two words; the engine writes the width at `size` and the height at `size + 4`. */
  const uint32_t size = Memory(8);
  CHECK(((M2)ENTRY(TV_SDK_CREATE_SURFACE))(p1, 8, 4) == 0);
  CHECK(((Text2)ENTRY(TV_SDK_PLANE_GET_SIZE))(p1, size, size + 4) == 0);
  CHECK(((int32_t*)TV_PTR(size))[0] == 8 && ((int32_t*)TV_PTR(size))[1] == 4);
  CHECK(((M0)ENTRY(TV_SDK_PLANE_SURFACE))(p1) != 0);
  ((M0)ENTRY(TV_SDK_PLANE_PALETTE))(p1);
  /* A begin must have its end before the surface is released, so the pair is run together. */
  CHECK(((M0)ENTRY(TV_SDK_PLANE_BEGIN_PAINT))(p1) != 0);
  CHECK(((M0)ENTRY(TV_SDK_PLANE_END_PAINT))(p1) == 0);
  CHECK(((M0)ENTRY(TV_SDK_PLANE_RELEASE))(p1) == 0);
  /* Release gives up the surface only. The plane itself stays a valid element, so asking it again
     answers 0 instead of being refused. */
  CHECK(((M0)ENTRY(TV_SDK_PLANE_SURFACE))(p1) == 0);

  const uint32_t pic = Text("pic.bmp");
  CHECK(((Text1Flag)ENTRY(TV_SDK_PLANE_LOAD_BITMAP))(p2, pic, 0) == 0);
  CHECK(((Text2Flag)ENTRY(TV_SDK_PLANE_LOAD_BITMAP_W))(p2, pic, pic, 0) == 0);
  /* The picture has no pixel of this colour. The next call replaces the key with white, and that
     one has to be the last, as the test expects Blt to leave out the lower right pixel. */
  CHECK(((M3)ENTRY(TV_SDK_PLANE_COLOR_KEY_RGB))(p2, 1, 2, 3) == 0);
  CHECK(((M2)ENTRY(TV_SDK_PLANE_COLOR_KEY_POS))(p2, 1, 1) == 0);  /* the lower right pixel is the key */
  CHECK(((M1)ENTRY(TV_SDK_ENABLE_BLEND_COLOR_KEY))(p2, 0) == 0);

  /* The clip rectangle is the full 640 x 480, so the clipped forms draw as much as the others and
     none has a reason to answer -1. */
  const uint32_t whole = RectOf(0, 0, 2, 2), clip = RectOf(0, 0, 640, 480);
  /* The forms from here on draw at (0, 40). Even at 1.5 times the size they reach only 3 x 3
     pixels, well away from row 10 where the test looks. Only -1 counts as a failure, since other
     answers are left open. */
  CHECK(((M6)ENTRY(TV_SDK_BLT_FAST_RECT))(p2, 0, 40, 0, 0, 2, 2) != -1);
  CHECK(((M8)ENTRY(TV_SDK_BLEND_BLT))(p2, 0, 40, 256, 256, 256, 0, 0, 0) != -1);
  CHECK(((M12)ENTRY(TV_SDK_BLEND_BLT_RECT))(p2, 0, 40, 0, 0, 2, 2, 256, 256, 256, 0, 0, 0) != -1);
  CHECK(((M6)ENTRY(TV_SDK_CLIP_BLT))(p2, 0, 40, 0, 0, 640, 480) != -1);
  CHECK(((M10)ENTRY(TV_SDK_CLIP_BLT_RECT))(p2, 0, 40, 0, 0, 2, 2, 0, 0, 640, 480) != -1);
  CHECK(((M6)ENTRY(TV_SDK_CLIP_BLT_FAST))(p2, 0, 40, 0, 0, 640, 480) != -1);
  CHECK(((M10)ENTRY(TV_SDK_CLIP_BLT_FAST_RECT))(p2, 0, 40, 0, 0, 2, 2, 0, 0, 640, 480) != -1);
  CHECK(((M12)ENTRY(TV_SDK_CLIP_BLEND_BLT))(p2, 0, 40, 256, 256, 256, 0, 0, 0, 0, 0, 640, 480) != -1);
  CHECK(((M16)ENTRY(TV_SDK_CLIP_BLEND_BLT_RECT))(p2, 0, 40, 0, 0, 2, 2, 256, 256, 256, 0, 0, 0, 0, 0, 640, 480) !=
        -1);
  CHECK(((RectScaled)ENTRY(TV_SDK_BLT_RECT_R))(p2, 0, 40, whole, 1.5, 1.5) != -1);
  CHECK(((Scaled)ENTRY(TV_SDK_BLT_FAST_R))(p2, 0, 40, 1.5, 1.5) != -1);
  CHECK(((RectScaled)ENTRY(TV_SDK_BLT_FAST_RECT_R))(p2, 0, 40, whole, 1.5, 1.5) != -1);
  CHECK(((RectScaled)ENTRY(TV_SDK_CLIP_BLT_R))(p2, 0, 40, clip, 1.5, 1.5) != -1);
  CHECK(((TwoRectScaled)ENTRY(TV_SDK_CLIP_BLT_RECT_R))(p2, 0, 40, whole, clip, 1.5, 1.5) != -1);
  CHECK(((RectScaled)ENTRY(TV_SDK_CLIP_BLT_FAST_R))(p2, 0, 40, clip, 1.5, 1.5) != -1);
  CHECK(((TwoRectScaled)ENTRY(TV_SDK_CLIP_BLT_FAST_RECT_R))(p2, 0, 40, whole, clip, 1.5, 1.5) != -1);
  CHECK(((BlendScaled)ENTRY(TV_SDK_BLEND_BLT_R))(p2, 0, 40, 256, 256, 256, 0, 0, 0, 1.5, 1.5) != -1);
  CHECK(((RectBlendScaled)ENTRY(TV_SDK_BLEND_BLT_RECT_R))(p2, 0, 40, whole, 256, 256, 256, 0, 0, 0, 1.5, 1.5) != -1);
  CHECK(((BlendClipScaled)ENTRY(TV_SDK_CLIP_BLEND_BLT_R))(p2, 0, 40, 256, 256, 256, 0, 0, 0, clip, 1.5, 1.5) != -1);
  CHECK(((RectBlendClipScaled)ENTRY(TV_SDK_CLIP_BLEND_BLT_RECT_R))(p2, 0, 40, whole, 256, 256, 256, 0, 0, 0, clip,
                                                                    1.5, 1.5) != -1);
  /* A scaled form needs its source rectangle, so address 0 must be answered with -1 and not read
     through. */
  CHECK(((RectScaled)ENTRY(TV_SDK_BLT_RECT_R))(p2, 0, 40, 0, 1.5, 1.5) == -1); /* no rectangle there */

  CHECK(((M2)ENTRY(TV_SDK_BLT))(p2, 100, 10) != -1);
  CHECK(((M2)ENTRY(TV_SDK_BLT_FAST))(p2, 110, 10) != -1);
  CHECK(((M6)ENTRY(TV_SDK_BLT_RECT))(p2, 120, 10, 0, 0, 1, 2) != -1);
  CHECK(((Scaled)ENTRY(TV_SDK_BLT_R))(p2, 130, 10, 2.0, 2.0) != -1);

  CHECK(((Save5)ENTRY(TV_SDK_SAVE_BITMAP))(p2, Text("out.bmp"), 0, 0, 2, 2) == 0);
  CHECK(((M4)ENTRY(TV_SDK_FLUSH_BLT))(p2, 0, 0, 2, 2) != -1);
  CHECK(((Mosaic)ENTRY(TV_SDK_MOSAIC_BLT))(p2, 0, 0, 2, 2, 2) != -1);

  /* A plane outside the pool, made the size of the display so that its surface can trade places
     with the secondary one. */
  const uint32_t made = ((New)ENTRY(TV_SDK_NEW_PLANE))();
  CHECK(made != 0);
  CHECK(((M2)ENTRY(TV_SDK_CREATE_SURFACE))(made, 640, 480) == 0);
  /* Swapping exchanges the surfaces, so it is done twice: after one swap the drawing would sit in
     `made` and be deleted with it, and the test would find none of its pixels. */
  CHECK(((M0)ENTRY(TV_SDK_SWAP_TO_SECONDARY))(made) == 0);
  CHECK(((M0)ENTRY(TV_SDK_SWAP_TO_SECONDARY))(made) == 0); /* and back */
  CHECK(((Delete)ENTRY(TV_SDK_DELETE_PLANE))(made) == 0);
  /* The address was good a moment ago. The engine has to notice that the plane is gone and answer
     -1 without touching it. */
  CHECK(((M2)ENTRY(TV_SDK_BLT))(made, 0, 0) == -1); /* gone */
  CHECK(((Delete)ENTRY(TV_SDK_DELETE_PLANE))(0) == 0);
  CHECK(((M2)ENTRY(TV_SDK_BLT))(Plane(1) + 4, 0, 0) == -1); /* inside an element */
  return 0;
}

/* Has to run before Planes, because it clears the secondary surface on which Planes leaves the
   pixels the test reads. */
static int32_t Display(void) {
  const uint32_t d = TV_SDK_WORD(R, TV_SDK_DISPLAY);
  CHECK(d != 0);
  CHECK(((M0)ENTRY(TV_SDK_GET_DEPTH))(d) == 32);
  /* 16 bytes past the display is no display, so the query answers 0 instead of a depth. */
  CHECK(((M0)ENTRY(TV_SDK_GET_DEPTH))(d + 16) == 0);
  /* The fill colour is set ahead of the clear below, so the background has a known value. */
  CHECK(((M1)ENTRY(TV_SDK_SET_FILL_COLOR))(d, 0) == 0);
  ((M3)ENTRY(TV_SDK_SET_FILL_COLOR_RGB))(d, 0, 0, 0);
  CHECK(((M0)ENTRY(TV_SDK_CLEAR_SECONDARY))(d) == 0);
  CHECK(((M4)ENTRY(TV_SDK_CLEAR_SECONDARY_RECT))(d, 0, 0, 8, 8) == 0);
  CHECK(((M2)ENTRY(TV_SDK_SET_SECONDARY_OFFSET))(d, 0, 0) == 0);
  CHECK(((M0)ENTRY(TV_SDK_BEGIN_PAINT_SECONDARY))(d) != 0);
  CHECK(((M0)ENTRY(TV_SDK_END_PAINT_SECONDARY))(d) == 0);
  CHECK(((Text1)ENTRY(TV_SDK_REALIZE_PALETTE))(d, Plane(2)) == 0);
  CHECK(((M1)ENTRY(TV_SDK_SET_BRIGHTNESS))(d, 256) == 0);
  CHECK(((M0)ENTRY(TV_SDK_FLUSH_PALETTE))(d) == 0);
  ((M0)ENTRY(TV_SDK_SCREEN_PALETTE))(d);
  CHECK(((M0)ENTRY(TV_SDK_SECONDARY))(d) != 0);
  return 0;
}

/* Families this engine may lack answer as empty slots; sounds are there. */
static int32_t Devices(void) {
  /* The record's words decide which branch runs: 0 means the engine has no such device, and the
     entries are then called on address 0. */
  const uint32_t sound = TV_SDK_WORD(R, TV_SDK_SOUND_POOL);
  const uint32_t midi = TV_SDK_WORD(R, TV_SDK_MIDI_OUTPUT), cd = TV_SDK_WORD(R, TV_SDK_CD);
  const uint32_t name = Text("none.wav");
  if (sound == 0) {
    CHECK(((New)ENTRY(TV_SDK_NEW_SOUND))() == 0);
    CHECK(((Text1)ENTRY(TV_SDK_SOUND_LOAD))(0, name) == 1);
    CHECK(((M0)ENTRY(TV_SDK_SOUND_PLAY))(0) == 1);
    CHECK(((M0)ENTRY(TV_SDK_SOUND_IS_PLAYING))(0) == 0);
    /* These entries share one signature and all answer 0 on an empty slot, so one loop covers
       them. */
    static const uint32_t quiet[] = {TV_SDK_SOUND_RELEASE, TV_SDK_SOUND_STOP,   TV_SDK_SOUND_PAUSE,
                                     TV_SDK_SOUND_REPLAY,  TV_SDK_SOUND_VOLUME};
    for (size_t i = 0; i < sizeof quiet / sizeof *quiet; ++i) CHECK(((M0)ENTRY(quiet[i]))(0) == 0);
    CHECK(((M1)ENTRY(TV_SDK_SOUND_SET_VOLUME))(0, -100) == 0);
    CHECK(((M1)ENTRY(TV_SDK_SOUND_LOOP_MODE))(0, 1) == 0);
    CHECK(((Delete)ENTRY(TV_SDK_DELETE_SOUND))(0) == 0);
  } else {
    const uint32_t s = ((New)ENTRY(TV_SDK_NEW_SOUND))();
    CHECK(s != 0);
    ((Text1)ENTRY(TV_SDK_SOUND_LOAD))(s, name); /* no such file: the slot stays empty */
    CHECK(((M0)ENTRY(TV_SDK_SOUND_PLAY))(s) == 1);
    CHECK(((M0)ENTRY(TV_SDK_SOUND_IS_PLAYING))(sound) == 0);
    /* The record's own address is readable memory but holds no sound, so this shows that the entry
       checks what the address names and not just that it is non-zero. */
    CHECK(((M0)ENTRY(TV_SDK_SOUND_PLAY))(R) == 1); /* no sound lives there */
    CHECK(((M1)ENTRY(TV_SDK_SOUND_LOOP_MODE))(s, 1) == 0);
    CHECK(((Delete)ENTRY(TV_SDK_DELETE_SOUND))(s) == 0);
    CHECK(((Delete)ENTRY(TV_SDK_DELETE_SOUND))(0) == 0);
  }
  /* No player: an address that names none is refused (1), queries answer 0. */
  if (midi == 0) {
    CHECK(((Text1)ENTRY(TV_SDK_MIDI_LOAD))(0, name) == 1);
    /* Unlike the sound entries above, which answer 0 for an empty slot, the music commands answer
       1 when there is no player. */
    static const uint32_t refused[] = {TV_SDK_MIDI_PLAY, TV_SDK_MIDI_RELEASE, TV_SDK_MIDI_REPLAY, TV_SDK_MIDI_STOP,
                                       TV_SDK_MIDI_STOP2};
    for (size_t i = 0; i < sizeof refused / sizeof *refused; ++i) CHECK(((M0)ENTRY(refused[i]))(0) == 1);
    CHECK(((M0)ENTRY(TV_SDK_MIDI_IS_PLAYING))(0) == 0);
    CHECK(((M1)ENTRY(TV_SDK_MIDI_LOOP_MODE))(0, 1) == 1);
  }
  /* Runs only without a CD player; when there is one, this part is passed over. */
  if (cd == 0) {
    CHECK(((M0)ENTRY(TV_SDK_CD_OPEN))(0) == 1);
    CHECK(((M0)ENTRY(TV_SDK_CD_PLAY_FROM_START))(0) == 1);
    CHECK(((M1)ENTRY(TV_SDK_CD_PLAY))(0, 2) == 1);
    static const uint32_t refused[] = {TV_SDK_CD_CLOSE, TV_SDK_CD_STOP, TV_SDK_CD_PAUSE, TV_SDK_CD_REPLAY};
    for (size_t i = 0; i < sizeof refused / sizeof *refused; ++i) CHECK(((M0)ENTRY(refused[i]))(0) == 1);
    CHECK(((M0)ENTRY(TV_SDK_CD_IS_PLAYING))(0) == 0);
    CHECK(((M0)ENTRY(TV_SDK_CD_SONG_MAX))(0) == 0);
    CHECK(((M1)ENTRY(TV_SDK_CD_LOOP_MODE))(0, 1) == 1);
    CHECK(((M1)ENTRY(TV_SDK_CD_EJECT))(0, 1) == 1);
  }
  return 0;
}

/* "data.txt" holds: abc CR LF "quoted" CR LF END */
static int32_t Files(void) {
  const uint32_t f = ((New)ENTRY(TV_SDK_NEW_FILE))();
  CHECK(f != 0);
  CHECK(((Text1)ENTRY(TV_SDK_FILE_READ))(f, Text("data.txt")) == 0);
  const int32_t size = ((M0)ENTRY(TV_SDK_FILE_SIZE))(f);
  /* 3 letters and CR LF make 5, "quoted" with its quotes and CR LF makes 10, and END makes 3: 18
     bytes in all. */
  CHECK(size == 18);
  const uint32_t memory = (uint32_t)((M0)ENTRY(TV_SDK_FILE_MEMORY))(f);
  CHECK(memory != 0 && memcmp(TV_PTR(memory), "abc\r\n", 5) == 0);
  const uint32_t line = Memory(512);
  CHECK(((Text1)ENTRY(TV_SDK_FILE_READ_LINE))(f, line) == 0);
  /* The line comes back without its CR LF, and the read position moves on to the quoted text. */
  CHECK(strcmp(TV_PTR(line), "abc") == 0);
  ((Text1)ENTRY(TV_SDK_FILE_READ_QUOTED))(f, line);
  CHECK(strcmp(TV_PTR(line), "quoted") == 0);
  ((Text1Flag)ENTRY(TV_SDK_FILE_READ_DATA))(f, line, 2);
  CHECK(((Text1)ENTRY(TV_SDK_FILE_READ_LINE))(f, 0) == 1); /* no buffer there */
  CHECK(((M0)ENTRY(TV_SDK_FILE_CLOSE))(f) == 0);
  /* The closed object is used again for writing, so Close must leave it usable. Three bytes are
     written, without the terminator. */
  CHECK(((Write3)ENTRY(TV_SDK_FILE_WRITE))(f, Text("written.txt"), Text("xyz"), 3) == 0);
  CHECK(((Delete)ENTRY(TV_SDK_DELETE_FILE))(f) == 0);
  /* The file object has been deleted, so its old address must answer like an empty one. */
  CHECK(((M0)ENTRY(TV_SDK_FILE_SIZE))(f) == 0);
  return 0;
}

/* Runs one timer through its calls in a working order. The time is only checked not to be
   negative, because its value depends on how fast the test runs. */
static int32_t Timers(void) {
  const uint32_t t = ((New)ENTRY(TV_SDK_NEW_TIMER))();
  CHECK(t != 0);
  CHECK(((M0)ENTRY(TV_SDK_TIMER_RESET))(t) == 0);
  CHECK(((M0)ENTRY(TV_SDK_TIMER_PAUSE))(t) == 0);
  CHECK(((M0)ENTRY(TV_SDK_TIMER_GET))(t) >= 0);
  CHECK(((M0)ENTRY(TV_SDK_TIMER_RESTART))(t) == 0);
  CHECK(((Delete)ENTRY(TV_SDK_DELETE_TIMER))(t) == 0);
  CHECK(((Delete)ENTRY(TV_SDK_DELETE_TIMER))(0) == 0);
  return 0;
}

/* Freeing works once: the first call answers 0, the second 1, because the address no longer names
   a block. The record is turned down too, although it lies in memory the engine knows. */
static int32_t ScriptMemoryEntries(void) {
  const uint32_t a = Memory(32);
  CHECK(a != 0);
  CHECK(((Check2)ENTRY(TV_SDK_IS_READABLE))(a, 32) == 1);
  CHECK(((Check2)ENTRY(TV_SDK_IS_WRITABLE))(a, 32) == 1);
  CHECK(((Check2)ENTRY(TV_SDK_IS_READABLE))(0, 4) == 0);
  CHECK(((Delete)ENTRY(TV_SDK_FREE))(a) == 0);
  CHECK(((Delete)ENTRY(TV_SDK_FREE))(a) == 1);
  CHECK(((Delete)ENTRY(TV_SDK_FREE))(R) == 1); /* not a block of this entry */
  return 0;
}

/* Without a record there is no table to reach, so this answers -1 before any macro uses R. */
static int32_t ProbeTable(int32_t* w) {
  if (R == 0) return -1;
  /* Every entry of the table is a native entry address (stubs are words). */
  for (uint32_t o = 0; o < TV_SDK_TABLE_SIZE; o += 4) {
    /* Byte offsets of the entries stored as pairs of words: a code address, then an adjustment.
       The ranges start and end on multiples of 8, so within them offset % 8 == 4 is the second
       word. For example, 0 must be non-zero and 4 zero, while 312 and 316 lie between two ranges
       and are both plain addresses. */
    const bool method = o < 312 || (o >= 320 && o < 504) || (o >= 512 && o < 576) || (o >= 584 && o < 808) ||
                        (o >= 816 && o < 848) || o == 856 || o == 860;
    /* The offset counts bytes and the table is read as 4-byte words, so offset 8 is index 2. */
    const uint32_t word = ((const uint32_t*)TV_PTR(TV_SDK_WORD(R, TV_SDK_FUNCTIONS)))[o / 4];
    if (method && o % 8 == 4) {
      CHECK(word == 0); /* the adjustment */
    } else {
      CHECK(word != 0);
    }
  }
  /* The groups run in a fixed order and the first failure ends the run, its line number passing up
     unchanged. */
  int32_t r;
  if ((r = Display()) != 0) return r;
  if ((r = Planes()) != 0) return r;
  if ((r = Devices()) != 0) return r;
  if ((r = Files()) != 0) return r;
  if ((r = Timers()) != 0) return r;
  return ScriptMemoryEntries();
}

/* --- the event hub ------------------------------------------------------ */

typedef struct Listener {
  /* Must stay the first member: the hub gets the listener's address as a TvHubObject, and the
     callbacks cast that pointer back to Listener. */
  const TvHubOperations* operations;
  char name;
  int32_t answerTrueAt; /* the value whose call answers true; 0 never */
} Listener;

/* Works like Note and needs the buffer zeroed beforehand, which ProbeHub does at its start. */
static void LogHub(char c) {
  size_t n = strlen(probe_state.hubLog);
  if (n + 1 < sizeof probe_state.hubLog) probe_state.hubLog[n] = c;
}
/* The operation the hub uses for its plain list. It logs the name alone, as there is no value to
   go with it. */
static void First(TvHubObject* self) { LogHub(((Listener*)self)->name); }
/* Logs the name and the value as one digit, so values have to stay within 0 to 9. The answer is
   true when the value equals the listener's own. */
static TV_BOOL Second(TvHubObject* self, int32_t value) {
  Listener* l = (Listener*)self;
  LogHub(l->name);
  LogHub((char)('0' + value));
  return value == l->answerTrueAt;
}
/* Adds a mark and hands on to Second, so the log tells which of the two operations was called
   while the answer stays the same. */
static TV_BOOL Third(TvHubObject* self, int32_t value) {
  LogHub('!');
  return Second(self, value);
}
static const TvHubOperations listenerOperations = {First, Second, Third};

/* The listener lives in script memory so that the hub can be given a 32-bit address. Its
   `operations` is a host pointer into this library. */
static uint32_t NewListener(char name, int32_t answerTrueAt) {
  uint32_t a = Memory(sizeof(Listener));
  Listener* l = TV_PTR(a);
  l->operations = &listenerOperations;
  l->name = name;
  l->answerTrueAt = answerTrueAt;
  return a;
}

/* Leaves in hubLog: "ab" (first operation of each listed object), then the
 * channel calls. */
static int32_t ProbeHub(int32_t* w) {
  if (R == 0) return -1;
  /* Clears the log of an earlier run, so the text the test compares starts empty. */
  memset(probe_state.hubLog, 0, sizeof probe_state.hubLog);
  const uint32_t hub = ((New)ENTRY(TV_SDK_NEW_HUB))();
  CHECK(hub != 0);
  const uint32_t a = NewListener('a', 0), b = NewListener('b', 7), c = NewListener('c', 0);
  /* Add answers the number of objects now listed. The same object may be listed twice, as the
     fourth add shows. */
  CHECK(((Text1)ENTRY(TV_SDK_HUB_ADD))(hub, a) == 1);
  CHECK(((Text1)ENTRY(TV_SDK_HUB_ADD))(hub, b) == 2);
  CHECK(((Text1)ENTRY(TV_SDK_HUB_ADD))(hub, c) == 3);
  CHECK(((Text1)ENTRY(TV_SDK_HUB_ADD))(hub, a) == 4);
  CHECK(((Text1)ENTRY(TV_SDK_HUB_REMOVE))(hub, a) == 0); /* both of them */
  CHECK(((Text1)ENTRY(TV_SDK_HUB_REMOVE))(hub, c) == 0);
  /* Only b is left, so this logs "b". After a is added again the next call logs "ba", in the order
     of adding, which makes "bba". */
  CHECK(((M0)ENTRY(TV_SDK_HUB_CALL_ALL))(hub) == 0);
  CHECK(((Text1)ENTRY(TV_SDK_HUB_ADD))(hub, a) == 2);
  CHECK(((M0)ENTRY(TV_SDK_HUB_CALL_ALL))(hub) == 0); /* "bba" so far */
  CHECK(((M0)ENTRY(TV_SDK_HUB_CLEAR))(hub) == 0);
  /* Meant to fill the list, after which an add leaves the count as it is. With the one that
     follows, that is 21 adds, so a TV_HUB_OBJECTS above 21 would need a longer loop. */
  for (int i = 0; i < 20; ++i) ((Text1)ENTRY(TV_SDK_HUB_ADD))(hub, a);
  CHECK(((Text1)ENTRY(TV_SDK_HUB_ADD))(hub, a) == TV_HUB_OBJECTS);
  CHECK(((Text1)ENTRY(TV_SDK_HUB_ADD))(hub, 0) == TV_HUB_OBJECTS);
  CHECK(((M0)ENTRY(TV_SDK_HUB_CLEAR))(hub) == 0);
  CHECK(((M0)ENTRY(TV_SDK_HUB_CALL_ALL))(hub) == 0); /* nothing */
  LogHub('|');

  /* The entries are added as a5, c1, b5, a3 and called as c1, a3, a5, b5: by rising value, and in
     the order of adding where values are equal. */
  ChannelEntry add = (ChannelEntry)ENTRY(TV_SDK_HUB_CHANNEL_ADD);
  add(hub, 3, a, 5);
  add(hub, 3, c, 1);
  add(hub, 3, b, 5);
  add(hub, 3, a, 3);
  add(hub, TV_HUB_CHANNELS, a, 1); /* no such channel */
  /* Channels count from 0, so -1 is as invalid as TV_HUB_CHANNELS, and both adds must leave the
     hub unchanged. */
  add(hub, -1, a, 1);
  /* Answers 0 because no listener meets its value: b waits for 7 and is listed only at 5. */
  CHECK(((M1)ENTRY(TV_SDK_HUB_CHANNEL_CALL2))(hub, 3) == 0); /* c1 a3 a5 b5 */
  LogHub('|');
  add(hub, 3, b, 7);
  CHECK(((M1)ENTRY(TV_SDK_HUB_CHANNEL_CALL3))(hub, 3) == 1); /* stops at b7 */
  LogHub('|');
  ((ChannelEntry)ENTRY(TV_SDK_HUB_CHANNEL_REMOVE))(hub, 3, c, 5); /* a5 and b5, whatever the object */
  CHECK(((M1)ENTRY(TV_SDK_HUB_CHANNEL_CALL2))(hub, 3) == 1); /* c1 a3 b7 */
  CHECK(((M1)ENTRY(TV_SDK_HUB_CHANNEL_CALL2))(hub, TV_HUB_CHANNELS) == 0);
  /* Operations that are not the plug-in's own (as a script could forge them) are not called. */
  const uint32_t forged = Memory(sizeof listenerOperations);
  /* The copy holds the same function addresses as the real operations; only the place it lies in
     differs. */
  memcpy(TV_PTR(forged), &listenerOperations, sizeof listenerOperations);
  const uint32_t z = NewListener('z', 0);
  ((Listener*)TV_PTR(z))->operations = TV_PTR(forged);
  /* Value 0 equals the listener's answerTrueAt, so a call would answer true and add "z0" to the
     log. A 0 in the next check shows that the hub turned the forged operations down. */
  add(hub, 5, z, 0);
  CHECK(((M1)ENTRY(TV_SDK_HUB_CHANNEL_CALL2))(hub, 5) == 0);
  CHECK(((M0)ENTRY(TV_SDK_HUB_CLEAR_CHANNELS))(hub) == 0);
  CHECK(((M1)ENTRY(TV_SDK_HUB_CHANNEL_CALL2))(hub, 3) == 0);
  CHECK(((Delete)ENTRY(TV_SDK_DELETE_HUB))(hub) == 0);
  /* The hub is gone, so its old address is answered with 0 and no listener is called. */
  CHECK(((M0)ENTRY(TV_SDK_HUB_CALL_ALL))(hub) == 0);
  CHECK(((Delete)ENTRY(TV_SDK_DELETE_HUB))(0) == 0);
  return 0;
}

/* --- functions for scripts --------------------------------------------- */

static int32_t ProbeId(int32_t* w) { return PROBE_ID; }
/* 777 is no real colour depth, so a script that got this function instead of the built-in would
   show it at once. */
static int32_t FakeGetBpp(int32_t* w) { return 777; }
/* Also found by name through GetFunction. */
TV_EXPORT int32_t ProbeAdd(int32_t* w) { return w[0] * 100 + w[1]; }
static int32_t ProbeSdkCalls(int32_t* w) { return probe_state.sdkCalls; }
/* Read from the record at each call, so the count follows a rebuilt pool; -1 stands for no record. */
static int32_t ProbePlaneCount(int32_t* w) { return R != 0 ? (int32_t)TV_SDK_WORD(R, TV_SDK_PLANE_COUNT) : -1; }
/* Keeps the address and not the number. Working it out again after a rebuild would give a good
   plane and hide what the test is after. */
static int32_t ProbeKeepPlane(int32_t* w) {
  probe_state.keptPlane = Plane(w[0]);
  return 0;
}
/* GetSize of the kept plane: its width, or -1 when the engine refused it. */
static int32_t ProbeKeptWidth(int32_t* w) {
  const uint32_t size = Memory(8);
  ((int32_t*)TV_PTR(size))[0] = -1;
  ((Text2)ENTRY(TV_SDK_PLANE_GET_SIZE))(probe_state.keptPlane, size, size + 4);
  /* The width word was set to -1 beforehand, so it stays -1 if GetSize writes nothing. If it
     writes 0, Blt is asked as well, and its -1 marks the plane as refused. A plane 5 wide answers
     5, and Blt is then not called. */
  return ((int32_t*)TV_PTR(size))[0] == 0 && ((M2)ENTRY(TV_SDK_BLT))(probe_state.keptPlane, 0, 0) == -1
             ? -1
             : ((int32_t*)TV_PTR(size))[0];
}

/* Objects made through the table, left for the engine's end to free. */
static int32_t ProbeMakeTimer(int32_t* w) { return (int32_t)((New)ENTRY(TV_SDK_NEW_TIMER))(); }
/* The block is not freed on purpose; the script hands its address to the test, which checks that
   it goes with the engine. */
static int32_t ProbeAllocate(int32_t* w) { return (int32_t)Memory(64); }

/* The names scripts call and the functions behind them, ended by the empty pair. A new function
   has to stand before that pair to be seen. Names may clash with a built-in or with another
   plug-in, as GetBpp does. */
static const TvFunction functions[] = {
    {"ProbeId", ProbeId},
    {"GetBpp", FakeGetBpp},
    {"ProbeAdd", ProbeAdd},
    {"ProbeSdkCalls", ProbeSdkCalls},
    {"ProbePlaneCount", ProbePlaneCount},
    {"ProbeKeepPlane", ProbeKeepPlane},
    {"ProbeKeptWidth", ProbeKeptWidth},
    {"ProbeTable", ProbeTable},
    {"ProbeHub", ProbeHub},
    {"ProbeMakeTimer", ProbeMakeTimer},
    {"ProbeAllocate", ProbeAllocate},
    {0, 0},
};

/* The first entry point the engine calls, before the record is there, so it must not use R. The
   array is static and stays valid after the return, as long as the library is loaded. */
TV_EXPORT const TvFunction* InquireFunction(void) {
  Note('I');
  return functions;
}
