/* qoruSprite: numbered sprites drawn through the engine's plane operations.
 * The plug-in draws nothing itself; every picture goes through the SDK
 * table. Without a record (before SetScriptSDK, or an import from the
 * initialisation script) sprites keep their state but draw nothing. */
#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "tamvero_plugin.h"

/* Pattern items are capped at 65536, so a huge repeat count in SetSpriteAnimation2 ends when
   Append refuses instead of using up memory. */
enum { SPRITES = 1024, MOST_NESTING = 16, MOST_PATTERN = 1 << 16 };

/* The items are sprite numbers, not planes, so a pattern can name other animated sprites. length
   counts the items in use, capacity those allocated; an empty pattern may have items NULL. */
typedef struct Pattern {
  int32_t* items;
  uint32_t length, capacity;
} Pattern;

typedef struct SpriteRecord {
  /* Stored unchecked by the setters; Draw compares it with planeCount each time, because the plane
     list can change between calls. */
  int32_t plane;
  bool wholePlane;
  int32_t rect[4]; /* left, top, right, bottom */
  bool colorKey;
  int32_t x, y;
  int32_t offsetX, offsetY;
  double rateX, rateY;
  bool visible;
  /* Owned by this record alone and freed through DropPattern. A pattern that exists but is empty
     draws nothing, while NULL means the plane is drawn. */
  Pattern* pattern; /* none: NULL */
  /* Index of the item the next draw will use. It may lie past the end, and Draw then starts again
     at 0. */
  uint32_t frame;
} SpriteRecord;

static SpriteRecord sprites[SPRITES];

/* Apart from planes and sounds, which are lists allocated here, the words are 32-bit values taken
   from the record or its allocator. A table of 0 means no engine is attached. */
typedef struct Sdk {
  uint32_t record, table;
  uint32_t* planes; /* plane n's address */
  uint32_t planeCount;
  uint32_t* sounds;
  uint32_t soundCount;
  uint32_t display, midiOutput, cd, keyboard, joystick, midiInput;
  uint32_t rect; /* 16 bytes of script memory for the rectangles handed over */
} Sdk;

static Sdk sdk;

/* Overwrites the pattern pointer without freeing it, so use it only on a record that owns no
   pattern. */
static void Reset(SpriteRecord* s) {
  memset(s, 0, sizeof *s);
  s->wholePlane = true;
  s->colorKey = true;
  s->x = 10000;
  s->y = 10000;
  s->rateX = 1.0;
  s->rateY = 1.0;
  s->visible = true;
}

/* Runs when the library is loaded, before a script can call in. Zeroed static records alone would
   be invisible and have a rate of 0. */
__attribute__((constructor)) static void Loaded(void) {
  for (int i = 0; i < SPRITES; ++i) Reset(&sprites[i]);
}

/* Clearing the pointer makes a second call harmless and switches Draw back to the plane. The frame
   is left as it was. */
static void DropPattern(SpriteRecord* s) {
  if (s->pattern != NULL) {
    free(s->pattern->items);
    free(s->pattern);
    s->pattern = NULL;
  }
}

__attribute__((destructor)) static void Unloaded(void) {
  for (int i = 0; i < SPRITES; ++i) DropPattern(&sprites[i]);
  free(sdk.planes);
  free(sdk.sounds);
}

/* Wrapping sums, as the 32-bit words scripts compute with. */
static int32_t Add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

/* Every sprite number from a script goes through this check; the setters do nothing when it gives
   NULL. */
static SpriteRecord* Sprite(int32_t n) { return n >= 0 && n < SPRITES ? &sprites[n] : NULL; }

/* Offsets count bytes and the table holds 4-byte words: offset 8 reads word 2 here and word 3 in
   Adjust. Both need a table other than 0, which callers must check first. */
static uint32_t Entry(uint32_t offset) { return ((const uint32_t*)TV_PTR(sdk.table))[offset / 4]; }
/* The word after a function's address; Draw adds it to the plane's address to form the call's
   first argument. */
static uint32_t Adjust(uint32_t offset) { return ((const uint32_t*)TV_PTR(sdk.table))[offset / 4 + 1]; }

/* Argument word i, when the engine says it can be read (nothing is read
 * without a table to ask). */
static bool ReadWord(int32_t* words, uint32_t i, int32_t* out) {
  /* On false, *out is not written, so callers must test the result before using the word. */
  if (sdk.table == 0) return false;
  uint32_t at = TV_ADDR(words) + 4u * i;
  int32_t (*readable)(uint32_t, uint32_t) = (int32_t (*)(uint32_t, uint32_t))TV_PTR(Entry(TV_SDK_IS_READABLE));
  if (!readable(at, 4)) return false;
  *out = *(const int32_t*)TV_PTR(at);
  return true;
}

static uint32_t* AddressList(uint32_t pool, uint32_t count, uint32_t size, uint32_t* listed) {
  *listed = 0;
  /* The limit of 2^24 entries keeps the allocation at 64 MiB or less. On refusal listed stays 0,
     which makes Draw reject every plane number. */
  if (pool == 0 || count == 0 || count > (1u << 24)) return NULL;
  uint32_t* list = malloc(sizeof *list * count);
  if (list == NULL) return NULL;
  /* With pool 1000 and size 40 the list is 1000, 1040, 1080 and so on. */
  for (uint32_t n = 0; n < count; ++n) list[n] = pool + n * size;
  *listed = count;
  return list;
}

/* May be called repeatedly: the old lists are freed and everything is read anew from the record. A
   record of 0 detaches the engine, after which sprites keep their state but draw nothing. */
TV_EXPORT int32_t SetScriptSDK(int32_t* words) {
  uint32_t record = (uint32_t)words[0];
  free(sdk.planes);
  free(sdk.sounds);
  /* Saved before the memset, because the check below needs both to decide whether the rectangle
     memory can be kept. */
  uint32_t oldTable = sdk.table, rect = sdk.rect;
  memset(&sdk, 0, sizeof sdk);
  if (record == 0) return 0;
  sdk.record = record;
  sdk.table = TV_SDK_WORD(record, TV_SDK_FUNCTIONS);
  sdk.planes = AddressList(TV_SDK_WORD(record, TV_SDK_PLANE_POOL), TV_SDK_WORD(record, TV_SDK_PLANE_COUNT),
                           TV_SDK_WORD(record, TV_SDK_PLANE_SIZE), &sdk.planeCount);
  sdk.sounds = AddressList(TV_SDK_WORD(record, TV_SDK_SOUND_POOL), TV_SDK_WORD(record, TV_SDK_SOUND_COUNT),
                           TV_SDK_WORD(record, TV_SDK_SOUND_SIZE), &sdk.soundCount);
  sdk.display = TV_SDK_WORD(record, TV_SDK_DISPLAY);
  sdk.midiOutput = TV_SDK_WORD(record, TV_SDK_MIDI_OUTPUT);
  sdk.cd = TV_SDK_WORD(record, TV_SDK_CD);
  sdk.keyboard = TV_SDK_WORD(record, TV_SDK_KEYBOARD);
  sdk.joystick = TV_SDK_WORD(record, TV_SDK_JOYSTICK);
  sdk.midiInput = TV_SDK_WORD(record, TV_SDK_MIDI_INPUT);
  /* With an unchanged table the 16 bytes are reused, so refreshing the record does not allocate
     again each time. */
  if (sdk.table != 0 && sdk.table == oldTable && rect != 0) {
    sdk.rect = rect;
  } else if (sdk.table != 0) {
    uint32_t (*allocate)(uint32_t) = (uint32_t (*)(uint32_t))TV_PTR(Entry(TV_SDK_ALLOCATE));
    sdk.rect = allocate(16);
  }
  return 0;
}

typedef int32_t (*Plain2)(uint32_t, int32_t, int32_t);
typedef int32_t (*Rect6)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*Scaled)(uint32_t, int32_t, int32_t, double, double);
/* Takes the address of a rectangle in script memory, where Rect6 takes the four edges by value. */
typedef int32_t (*RectScaled)(uint32_t, int32_t, int32_t, uint32_t, double, double);

/* Compares the bits, so just the exact value 1.0 counts. A script rate of 65536 gives 65536 /
   65536.0, which is exactly 1.0 and selects the unscaled calls. */
static bool IsOne(double v) {
  double one = 1.0;
  return memcmp(&v, &one, sizeof v) == 0;
}

/* Sprite n at (px, py): an animated sprite draws its current frame's sprite
 * there; a chain of sprites that animate each other ends at a depth of 16. */
static void Draw(int32_t n, int32_t px, int32_t py, int depth) {
  SpriteRecord* s = Sprite(n);
  if (s == NULL || depth >= MOST_NESTING || !s->visible) return;
  /* Offsets add up along a chain: the sum is passed on as the next sprite's position, and that
     sprite adds its own offset. Its stored x and y play no part. */
  const int32_t tx = Add(px, s->offsetX), ty = Add(py, s->offsetY);
  if (s->pattern != NULL) {
    Pattern* p = s->pattern;
    if (p->length == 0) return;
    /* SetSpriteAniPat can store any frame, so the index is brought back into range before it is
       used. */
    if (s->frame >= p->length) s->frame = 0;
    const int32_t e = p->items[s->frame];
    /* Advanced before the nested draw, so a sprite that names itself moves on. If sprite 5 has the
       pattern 5, 6, one draw takes item 0, re-enters with frame 1 and draws sprite 6. */
    s->frame += 1;
    Draw(e, tx, ty, depth + 1);
    /* Drawing e may have changed this sprite's pattern. */
    if (s->pattern == NULL || s->frame >= s->pattern->length) s->frame = 0;
    return;
  }
  if (sdk.table == 0 || s->plane < 0 || (uint32_t)s->plane >= sdk.planeCount) return;
  const uint32_t plane = sdk.planes[s->plane];
  uint32_t offset;
  if (!IsOne(s->rateX) || !IsOne(s->rateY)) {
    if (s->wholePlane) {
      offset = s->colorKey ? TV_SDK_BLT_R : TV_SDK_BLT_FAST_R;
      ((Scaled)TV_PTR(Entry(offset)))(plane + Adjust(offset), tx, ty, s->rateX, s->rateY);
    } else {
      if (sdk.rect == 0) return;
      /* The scaled rectangle calls need a script address, so the edges are copied into the shared
         16 bytes just before each call. */
      memcpy(TV_PTR(sdk.rect), s->rect, sizeof s->rect);
      offset = s->colorKey ? TV_SDK_BLT_RECT_R : TV_SDK_BLT_FAST_RECT_R;
      ((RectScaled)TV_PTR(Entry(offset)))(plane + Adjust(offset), tx, ty, sdk.rect, s->rateX, s->rateY);
    }
  } else if (s->wholePlane) {
    offset = s->colorKey ? TV_SDK_BLT : TV_SDK_BLT_FAST;
    ((Plain2)TV_PTR(Entry(offset)))(plane + Adjust(offset), tx, ty);
  } else {
    offset = s->colorKey ? TV_SDK_BLT_RECT : TV_SDK_BLT_FAST_RECT;
    ((Rect6)TV_PTR(Entry(offset)))(plane + Adjust(offset), tx, ty, s->rect[0], s->rect[1], s->rect[2], s->rect[3]);
  }
}

/* Restores the rates to 1 and ends any animation, but keeps position, offset, visibility and
   colour key. A script must therefore set a rate after this call, not before. */
static int32_t SetSprite(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s == NULL) return 0;
  s->plane = a[1];
  s->wholePlane = true;
  s->rateX = s->rateY = 1.0;
  DropPattern(s);
  return 0;
}

/* The script passes left, top, width and height, while the record keeps edges: 10, 20, 32, 16 is
   stored as 10, 20, 42, 36. */
static int32_t SetSpriteRect(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s == NULL) return 0;
  s->plane = a[1];
  s->rect[0] = a[2];
  s->rect[1] = a[3];
  s->rect[2] = Add(a[2], a[4]);
  s->rect[3] = Add(a[3], a[5]);
  s->wholePlane = false;
  s->rateX = s->rateY = 1.0;
  DropPattern(s);
  return 0;
}

static int32_t SetSpriteOffset(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s != NULL) s->offsetX = a[1], s->offsetY = a[2];
  return 0;
}

static int32_t SpriteMove(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s != NULL) s->x = a[1], s->y = a[2];
  return 0;
}

static int32_t SpriteVisible(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s != NULL) s->visible = a[1] != 0;
  return 0;
}

static int32_t SpriteEnableColorKey(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s != NULL) s->colorKey = a[1] != 0;
  return 0;
}

/* Rates are fixed-point with 16 fraction bits: 32768 becomes 0.5 and 131072 becomes 2.0. */
static int32_t SetSpriteRate(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s != NULL) s->rateX = a[1] / 65536.0, s->rateY = a[2] / 65536.0;
  return 0;
}

static int32_t SpriteBlt(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s != NULL) Draw(a[0], s->x, s->y, 0);
  return 0;
}

/* Ignores the stored position, though Draw still adds the sprite's offset. Draw also checks the
   number, so no check is needed here. */
static int32_t SpriteBltXY(int32_t* a) {
  Draw(a[0], a[1], a[2], 0);
  return 0;
}

/* Shifts this one draw; the stored position does not change. */
static int32_t SpriteBltOffset(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s != NULL) Draw(a[0], Add(s->x, a[1]), Add(s->y, a[2]), 0);
  return 0;
}

static int32_t SpriteCopy(int32_t* a) {
  SpriteRecord* n = Sprite(a[0]);
  SpriteRecord* s = Sprite(a[1]);
  /* Copying a sprite onto itself must stop here, as dropping the target's pattern would free the
     source's too. */
  if (n == NULL || s == NULL || n == s) return 0;
  Pattern* copy = NULL;
  if (s->pattern != NULL) {
    /* The new pattern is complete before the target is touched, so a failed allocation leaves the
       target as it was. */
    copy = calloc(1, sizeof *copy);
    if (copy == NULL) return 0;
    if (s->pattern->length > 0) {
      copy->items = malloc(sizeof *copy->items * s->pattern->length);
      if (copy->items == NULL) {
        free(copy);
        return 0;
      }
      memcpy(copy->items, s->pattern->items, sizeof *copy->items * s->pattern->length);
      copy->length = copy->capacity = s->pattern->length;
    }
  }
  /* Must come before the record is overwritten, or the pointer to the old pattern would be lost. */
  DropPattern(n);
  const uint32_t frame = n->frame;
  *n = *s;
  /* Replaces the pointer that came over with the record; otherwise two sprites would own and free
     one pattern. */
  n->pattern = copy;
  /* Without a pattern in the source, the target keeps its own frame. */
  n->frame = copy != NULL ? s->frame : frame;
  return 0;
}

/* From sprite `last` down to n, so that lower numbers end on top. */
static void DrawRange(int32_t n, int32_t last, int32_t dx, int32_t dy) {
  /* Both ends are clamped to the array, so -5 to 5000 draws sprites 1023 down to 0. If last is
     below n, nothing is drawn. */
  int32_t from = last < SPRITES - 1 ? last : SPRITES - 1;
  int32_t to = n > 0 ? n : 0;
  for (int32_t i = from; i >= to; --i) Draw(i, Add(sprites[i].x, dx), Add(sprites[i].y, dy), 0);
}

static int32_t SpriteDraw(int32_t* a) {
  DrawRange(a[0], a[1], 0, 0);
  return 0;
}

static int32_t SpriteDrawOffset(int32_t* a) {
  DrawRange(a[0], a[1], a[2], a[3]);
  return 0;
}

/* Capacity starts at 8 and doubles. False means the item was not added and the list is unchanged. */
static bool Append(Pattern* p, int32_t item) {
  if (p->length == MOST_PATTERN) return false;
  if (p->length == p->capacity) {
    uint32_t capacity = p->capacity ? p->capacity * 2 : 8;
    /* Kept in a separate pointer so that a failed realloc does not lose the old list. */
    int32_t* items = realloc(p->items, sizeof *items * capacity);
    if (items == NULL) return false;
    p->items = items;
    p->capacity = capacity;
  }
  p->items[p->length++] = item;
  return true;
}

/* The sprite's pattern, emptied (an existing list is reused). */
static Pattern* EmptyPattern(SpriteRecord* s) {
  if (s->pattern == NULL) s->pattern = calloc(1, sizeof *s->pattern);
  if (s->pattern != NULL) s->pattern->length = 0;
  s->frame = 0;
  return s->pattern;
}

/* The words after the sprite number, up to the -1 that ends the list; the
 * list also ends where the script's words can no longer be read. */
static int32_t SetSpriteAnimation(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s == NULL) return 0;
  Pattern* p = EmptyPattern(s);
  int32_t w;
  /* The word is compared only after ReadWord has filled it. A list that starts with -1, or cannot
     be read, leaves an empty pattern, and the sprite then draws nothing until SetSprite or
     SetSpriteRect drops it. */
  for (uint32_t i = 1; p != NULL && ReadWord(a, i, &w) && w != -1; ++i)
    if (!Append(p, w)) break;
  return 0;
}

/* Takes pairs of sprite number and repeat count: 7, 3, 8, 2, -1 gives 7, 7, 7, 8, 8. A count of 0
   or less adds nothing, and items stored before a failed Append stay. */
static int32_t SetSpriteAnimation2(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s == NULL) return 0;
  Pattern* p = EmptyPattern(s);
  int32_t sprite, count;
  for (uint32_t i = 1; p != NULL && ReadWord(a, i, &sprite) && sprite != -1 && ReadWord(a, i + 1, &count); i += 2) {
    for (int32_t k = 0; k < count; ++k)
      if (!Append(p, sprite)) return 0;
  }
  return 0;
}

/* Returns 1 when there is no pattern to position. The frame is not checked here; a negative one
   becomes a large unsigned value, which Draw turns into 0. */
static int32_t SetSpriteAniPat(int32_t* a) {
  SpriteRecord* s = Sprite(a[0]);
  if (s == NULL || s->pattern == NULL) return 1;
  s->frame = (uint32_t)a[1];
  return 0;
}

/* The pair of zeros marks the end, so new functions go above it. */
static const TvFunction functions[] = {
    {"SetSprite", SetSprite},
    {"SetSpriteRect", SetSpriteRect},
    {"SetSpriteOffset", SetSpriteOffset},
    {"SpriteMove", SpriteMove},
    {"SpriteVisible", SpriteVisible},
    {"SpriteEnableColorKey", SpriteEnableColorKey},
    {"SetSpriteRate", SetSpriteRate},
    {"SpriteBlt", SpriteBlt},
    {"SpriteBltXY", SpriteBltXY},
    {"SpriteBltOffset", SpriteBltOffset},
    {"SpriteCopy", SpriteCopy},
    {"SpriteDraw", SpriteDraw},
    {"SpriteDrawOffset", SpriteDrawOffset},
    {"SetSpriteAnimation", SetSpriteAnimation},
    {"SetSpriteAnimation2", SetSpriteAnimation2},
    {"SetSpriteAniPat", SetSpriteAniPat},
    {0, 0},
};

TV_EXPORT const TvFunction* InquireFunction(void) { return functions; }
