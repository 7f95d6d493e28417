#include "runtime/engine_builtins.h"

#include "graphics/graphics_builtins.h"
#include "graphics/layer_builtins.h"
#include "input/device_builtins.h"
#include "input/keyboard_builtins.h"
#include "runtime/core_builtins.h"
#include "runtime/library_builtins.h"
#include "runtime/scenario_builtins.h"
#include "sound/sound_builtins.h"
#include "sound/music_builtins.h"

namespace tv {

// The engine's built-in functions in registration order. The entry with a
// null name marks where the host variables are registered. A null handler is
// a family that does not exist yet: its name stays unregistered.
const std::array<EngineBuiltin, 181> kEngineBuiltins = {{
    {"InnerLog", builtin::InnerLog},  // 1
    {"InnerLogMes", builtin::InnerLogMes},  // 2
    {"LoadWave", sound_script::LoadWave},  // 3
    {"PlayWave", sound_script::PlayWave},  // 4
    {"PlayWave2", sound_script::PlayWave2},  // 5
    {"StopWave", sound_script::StopWave},  // 6
    {"PauseWave", sound_script::PauseWave},  // 7
    {"ReplayWave", sound_script::ReplayWave},  // 8
    {"IsPlayWave", sound_script::IsPlayWave},  // 9
    {"ReleaseWave", sound_script::ReleaseWave},  // 10
    {"ReleaseWaveAll", sound_script::ReleaseWaveAll},  // 11
    {"SetLoopModeWave", sound_script::SetLoopModeWave},  // 12
    {"SetVolumeWave", sound_script::SetVolumeWave},  // 13
    {"SetVolumeWaveAll", sound_script::SetVolumeWaveAll},  // 14
    {"SetWaveFormat", sound_script::SetWaveFormat},  // 15
    {"GetPosWave", sound_script::GetPosWave},  // 16
    {"SetPosWave", sound_script::SetPosWave},  // 17
    {"GetFrequencyWave", sound_script::GetFrequencyWave},  // 18
    {"SetFrequencyWave", sound_script::SetFrequencyWave},  // 19
    {"OpenCD", builtins::OpenCD},  // 20
    {"CloseCD", builtins::CloseCD},  // 21
    {"StopCD", builtins::StopCD},  // 22
    {"PauseCD", builtins::PauseCD},  // 23
    {"ReplayCD", builtins::ReplayCD},  // 24
    {"PlayCDFromStart", builtins::PlayCDFromStart},  // 25
    {"PlayCD", builtins::PlayCD},  // 26
    {"PlayCDFromTo", builtins::PlayCDFromTo},  // 27
    {"PlayCDPos", builtins::PlayCDPos},  // 28
    {"IsPlayCD", builtins::IsPlayCD},  // 29
    {"SetLoopModeCD", builtins::SetLoopModeCD},  // 30
    {"GetSongMaxCD", builtins::GetSongMaxCD},  // 31
    {"GetCurrentPosCD", builtins::GetCurrentPosCD},  // 32
    {"EjectCD", builtins::EjectCD},  // 33
    {"LoadMIDI", builtins::LoadMIDI},  // 34
    {"PlayMIDI", builtins::PlayMIDI},  // 35
    {"StopMIDI", builtins::StopMIDI},  // 36
    {"PauseMIDI", builtins::StopMIDI},  // 37
    {"ReplayMIDI", builtins::ReplayMIDI},  // 38
    {"ReleaseMIDI", builtins::ReleaseMIDI},  // 39
    {"IsPlayMIDI", builtins::IsPlayMIDI},  // 40
    {"SetLoopModeMIDI", builtins::SetLoopModeMIDI},  // 41
    {"GetBpp", graphics_script::GetBpp},  // 42
    {"LoadBitmap", graphics_script::LoadBitmap},  // 43
    {"LoadBitmapW", graphics_script::LoadBitmapW},  // 44
    {"SaveBitmap", graphics_script::SaveBitmap},  // 45
    {"ReleaseBitmap", graphics_script::ReleaseBitmap},  // 46
    {"GetPlaneSize", graphics_script::GetPlaneSize},  // 47
    {"SetColorKeyRGB", graphics_script::SetColorKeyRGB},  // 48
    {"SetColorKeyPos", graphics_script::SetColorKeyPos},  // 49
    {"ClearSecondary", graphics_script::ClearSecondary},  // 50
    {"ClearSecondaryRect", graphics_script::ClearSecondaryRect},  // 51
    {"SetFillColor", graphics_script::SetFillColor},  // 52
    {"SetFillColorRGB", graphics_script::SetFillColorRGB},  // 53
    {"SystemMemoryPlane", graphics_script::SystemMemoryPlane},  // 54
    {"Blt", graphics_script::Blt},  // 55
    {"BltRect", graphics_script::BltRect},  // 56
    {"BltFast", graphics_script::BltFast},  // 57
    {"BltFastRect", graphics_script::BltFastRect},  // 58
    {"BlendBlt", graphics_script::BlendBlt},  // 59
    {"BlendBltRect", graphics_script::BlendBltRect},  // 60
    {"ClipBlt", graphics_script::ClipBlt},  // 61
    {"ClipBltRect", graphics_script::ClipBltRect},  // 62
    {"ClipBltFast", graphics_script::ClipBltFast},  // 63
    {"ClipBltFastRect", graphics_script::ClipBltFastRect},  // 64
    {"ClipBlendBlt", graphics_script::ClipBlendBlt},  // 65
    {"ClipBlendBltRect", graphics_script::ClipBlendBltRect},  // 66
    {"BltR", graphics_script::BltR},  // 67
    {"BltRectR", graphics_script::BltRectR},  // 68
    {"BltFastR", graphics_script::BltFastR},  // 69
    {"BltFastRectR", graphics_script::BltFastRectR},  // 70
    {"BlendBltR", graphics_script::BlendBltR},  // 71
    {"BlendBltRectR", graphics_script::BlendBltRectR},  // 72
    {"ClipBltR", graphics_script::ClipBltR},  // 73
    {"ClipBltRectR", graphics_script::ClipBltRectR},  // 74
    {"ClipBltFastR", graphics_script::ClipBltFastR},  // 75
    {"ClipBltFastRectR", graphics_script::ClipBltFastRectR},  // 76
    {"ClipBlendBltR", graphics_script::ClipBlendBltR},  // 77
    {"ClipBlendBltRectR", graphics_script::ClipBlendBltRectR},  // 78
    {"EnableBlendColorKey", graphics_script::EnableBlendColorKey},  // 79
    {"FlushBlt", graphics_script::FlushBlt},  // 80
    {"MosaicBlt", graphics_script::MosaicBlt},  // 81
    {"CreateSurface", graphics_script::CreateSurface},  // 82
    {"SwapToSecondary", graphics_script::SwapToSecondary},  // 83
    {"SetSecondaryOffset", graphics_script::SetSecondaryOffset},  // 84
    {"SetFPS", builtin::SetFPS},  // 85
    {"GetFPS", builtin::GetFPS},  // 86
    {"GetRealFPS", builtin::GetRealFPS},  // 87
    {"ResetTime", builtin::ResetTime},  // 88
    {"GetTime", builtin::GetTime},  // 89
    {"PauseTime", builtin::PauseTime},  // 90
    {"RestartTime", builtin::RestartTime},  // 91
    {"PauseTimeAll", builtin::PauseTimeAll},  // 92
    {"RestartTimeAll", builtin::RestartTimeAll},  // 93
    {"FPSLayerOn", graphics_script::FPSLayerOn},  // 94
    {"FPSLayerOff", graphics_script::FPSLayerOff},  // 95
    {"SetBrightness", graphics_script::SetBrightness},  // 96
    {"RealizePalette", graphics_script::RealizePalette},  // 97
    {"FlushPalette", graphics_script::FlushPalette},  // 98
    {"SetSystemMemoryUse", graphics_script::SetSystemMemoryUse},  // 99
    {"TextLayerOn", graphics_script::TextLayerOn},  // 100
    {"TextLayerOff", graphics_script::TextLayerOff},  // 101
    {"TextMove", graphics_script::TextMove},  // 102
    {"TextOut", graphics_script::TextOut},  // 103
    {"TextSize", graphics_script::TextSize},  // 104
    {"TextHeight", graphics_script::TextHeight},  // 105
    {"TextColor", graphics_script::TextColor},  // 106
    {"TextBackColor", graphics_script::TextBackColor},  // 107
    {"TextBackColorDisable", graphics_script::TextBackColorDisable},  // 108
    {"TextFont", graphics_script::TextFont},  // 109
    {"TextBlend", graphics_script::TextBlend},  // 110
    {"TextBlt", graphics_script::TextBlt},  // 111
    {"TextGetSize", graphics_script::TextGetSize},  // 112
    {"strcpy", builtin::Strcpy},  // 113
    {"strncpy", builtin::Strncpy},  // 114
    {"strcat", builtin::Strcat},  // 115
    {"sprintf", builtin::Sprintf},  // 116
    {"sprintf0", builtin::Sprintf},  // 117
    {"sprintf1", builtin::Sprintf},  // 118
    {"sprintf2", builtin::Sprintf},  // 119
    {"sprintf3", builtin::Sprintf},  // 120
    {"KeyInput", builtins::KeyInput},  // 121
    {"IsPressUpKey", builtins::IsPressUpKey},  // 122
    {"IsPressDownKey", builtins::IsPressDownKey},  // 123
    {"IsPressLeftKey", builtins::IsPressLeftKey},  // 124
    {"IsPressRightKey", builtins::IsPressRightKey},  // 125
    {"IsPressReturnKey", builtins::IsPressReturnKey},  // 126
    {"IsPressSpaceKey", builtins::IsPressSpaceKey},  // 127
    {"IsPressEscKey", builtins::IsPressEscKey},  // 128
    {"IsPushUpKey", builtins::IsPushUpKey},  // 129
    {"IsPushDownKey", builtins::IsPushDownKey},  // 130
    {"IsPushLeftKey", builtins::IsPushLeftKey},  // 131
    {"IsPushRightKey", builtins::IsPushRightKey},  // 132
    {"IsPushReturnKey", builtins::IsPushReturnKey},  // 133
    {"IsPushSpaceKey", builtins::IsPushSpaceKey},  // 134
    {"IsPushEscKey", builtins::IsPushEscKey},  // 135
    {"IsPushKey", builtins::IsPushKey},  // 136
    {"IsPressKey", builtins::IsPressKey},  // 137
    {"IsPushJoyKey", builtins::IsPushJoyKey},  // 138
    {"IsPressJoyKey", builtins::IsPressJoyKey},  // 139
    {"SetJoyButtonMax", builtins::SetJoyButtonMax},  // 140
    {"SelectJoyStick", builtins::SelectJoyStick},  // 141
    {"IsPushMIDIKey", builtins::IsPushMIDIKey},  // 142
    {"IsPressMIDIKey", builtins::IsPressMIDIKey},  // 143
    {"GetVelocityMIDIKey", builtins::GetVelocityMIDIKey},  // 144
    {"MouseLayerOn", graphics_script::MouseLayerOn},  // 145
    {"MouseLayerOff", graphics_script::MouseLayerOff},  // 146
    {"GetMouseInfo", builtins::GetMouseInfo},  // 147
    {"SetMouseInfo", builtins::SetMouseInfo},  // 148
    {"EnableBackupPlane", graphics_script::EnableBackupPlane},  // 149
    {"DisableBackupPlane", graphics_script::DisableBackupPlane},  // 150
    {"SnapToBackupPlane", graphics_script::SnapToBackupPlane},  // 151
    {"BltFromBackupPlane", graphics_script::BltFromBackupPlane},  // 152
    {"SaveBackupPlane", graphics_script::SaveBackupPlane},  // 153
    {"OpenSenario", builtin::OpenSenario},  // 154
    {"ReadSenario", builtin::ReadSenario},  // 155
    {"OpenSenario2", builtin::OpenSenario2},  // 156
    {"ReadSenarioToString", builtin::ReadSenarioToString},  // 157
    {"ReadLineToString", builtin::ReadLineToString},  // 158
    {"SetDisplayMode", graphics_script::SetDisplayMode},  // 159
    {"ChangeDisplayMode", graphics_script::ChangeDisplayMode},  // 160
    {"LoadFile", builtin::LoadFile},  // 161
    {"SaveFile", builtin::SaveFile},  // 162
    {"new", builtin::New},  // 163
    {"delete", builtin::Delete},  // 164
    {"LoadLibrary", builtin::LoadLibrary},  // 165
    {"FreeLibrary", builtin::FreeLibrary},  // 166
    {"GetFunction", builtin::GetFunction},  // 167
    {"Rand", builtin::Rand},  // 168
    {"GetCurrentDirectory", builtin::GetCurrentDirectory},  // 169
    {"SetCurrentDirectory", builtin::SetCurrentDirectory},  // 170
    {"SetConstParam", builtin::SetConstParam},  // 171
    {"GetConstParam", builtin::GetConstParam},  // 172
    {"LoadGameFlag", builtin::LoadGameFlag},  // 173
    {"SaveGameFlag", builtin::SaveGameFlag},  // 174
    {"LoadGameFlag2", builtin::LoadGameFlag2},  // 175
    {"SaveGameFlag2", builtin::SaveGameFlag2},  // 176
    {"ResetGameFlag", builtin::ResetGameFlag},  // 177
    {"ResetGameFlag2", builtin::ResetGameFlag2},  // 178
    // (the host variables gameflag, gameflag2 and string are registered here)
    {nullptr, nullptr},
    {"SetWindow", builtin::SetWindow},  // 179
    {"SetDebugMode", builtin::SetDebugMode},  // 180
}};

}  // namespace tv
