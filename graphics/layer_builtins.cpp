/*
 * Turns script calls into operations on text layers, the frame-rate layer and the mouse layer.
 * Most text functions go through OnLayer, which finds the layer in the pool and hands it with the
 * arguments to a lambda. TextBlt and TextGetSize do their own lookup because they report failure.
 * Layers switched on are drawn later by the display's frame passes, while TextBlt paints at once.
 */
#include "graphics/layer_builtins.h"

#include "graphics/display.h"
#include "graphics/overlays.h"
#include "graphics/pixel_format.h"
#include "graphics/text_layer.h"
#include "language/script_args.h"

namespace tv::graphics_script {
namespace {

// Runs `operation` on layer n (argument 0); 0 either way.
template <typename Operation>
int32_t OnLayer(int32_t* args, Operation operation) {
  ScriptArgs a(args);
  if (TextLayer* layer = TextLayerPool::At(a.Int(0))) operation(*layer, a);
  return 0;
}

// Takes three arguments in a row from i: with i = 1, red, green and blue are arguments 1, 2 and 3.
uint32_t RgbAt(const ScriptArgs& a, int i) { return MakeRgb(a.Int(i), a.Int(i + 1), a.Int(i + 2)); }

}  // namespace

int32_t TextLayerOn(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) {
    // Add ignores a layer already in the list, so a repeated call only moves it and its drawing
    // order stays.
    LayerList::Add(&l);
    l.SetPos(a.Int(1), a.Int(2));
  });
}

int32_t TextLayerOff(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs&) { LayerList::Remove(&l); });
}

int32_t TextMove(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) { l.SetPos(a.Int(1), a.Int(2)); });
}

int32_t TextOut(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) {
    if (auto text = a.Text(1)) l.SetText(*text);
  });
}

int32_t TextSize(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) { l.SetSize(a.Int(1)); });
}

int32_t TextHeight(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) { l.SetLineHeight(a.Int(1)); });
}

int32_t TextColor(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) { l.SetColor(RgbAt(a, 1)); });
}

int32_t TextBackColor(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) { l.SetBackColor(RgbAt(a, 1)); });
}

int32_t TextBackColorDisable(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs&) { l.SetBackColor(-1); });
}

int32_t TextFont(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) {
    // One argument serves two meanings: 0 to 4 picks a numbered font, and other values are read as
    // the address of a font name. If that address cannot be read, the font stays as it was.
    int32_t font = a.Int(1);
    if (font >= 0 && font <= 4) {
      l.SetFontNo(font);
    } else if (auto name = a.Text(1)) {
      l.SetFontName(*name);
    }
  });
}

int32_t TextBlend(int32_t* args) {
  return OnLayer(args, [](TextLayer& l, const ScriptArgs& a) { l.SetBlendRate(a.Int(1)); });
}

int32_t TextBlt(int32_t* args) {
  TextLayer* l = TextLayerPool::At(ScriptArgs(args).Int(0));
  CDirectDraw* d = CDirectDraw::Current();
  if (l == nullptr || d == nullptr) return 1;
  // Same order as in a frame: direct drawing first, then the device context. If painting cannot
  // begin, the direct part has already been drawn although the answer is 1.
  l->DrawDirect();
  DeviceContext* dc = nullptr;
  if (d->BeginPaintSecondary(&dc) != 0) return 1;
  l->DrawWithDC(*dc);
  d->EndPaintSecondary();
  return 0;
}

int32_t TextGetSize(int32_t* args) {
  ScriptArgs a(args);
  int32_t* w = a.Words(1, 1);
  int32_t* h = a.Words(2, 1);
  TextLayer* l = TextLayerPool::At(a.Int(0));
  if (w == nullptr || h == nullptr) return 1;
  // A missing layer still writes zeros, so the script does not go on with old sizes; with a bad
  // output address nothing is written.
  if (l == nullptr) {
    *w = *h = 0;
    return 1;
  }
  return l->GetTextSize(w, h);
}

int32_t FPSLayerOn(int32_t* args) {
  ScriptArgs a(args);
  FPSLayer& fps = FrameRateLayer();
  LayerList::Add(&fps);
  fps.x = a.Int(0);
  fps.y = a.Int(1);
  return 0;
}

int32_t FPSLayerOff(int32_t*) {
  // This makes the layer if none exists yet; Remove then ignores it, as it was not registered.
  LayerList::Remove(&FrameRateLayer());
  return 0;
}

int32_t MouseLayerOn(int32_t* args) {
  ScriptArgs a(args);
  // The tv:: is needed: inside this namespace the plain name finds the script function, which
  // hides the outer one.
  tv::MouseLayerOn(a.Int(0), a.Int(1), a.Int(2));
  return 0;
}

int32_t MouseLayerOff(int32_t*) {
  tv::MouseLayerOff();
  return 0;
}

}  // namespace tv::graphics_script
