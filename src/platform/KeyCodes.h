// The virtual key codes of a Mac keyboard (the Carbon `kVK_` names): where a
// key sits on the keyboard, whatever it types. Events carry them in
// `keyCode`; the window server's synthetic keyboard events take them too.
//
// The letter and number keys are those of the ANSI layout; only the keys the
// program and its desktop use are named.
#pragma once

#include <cstdint>

namespace sipo {

using VirtualKeyCode = std::uint16_t;

inline constexpr VirtualKeyCode kVK_ANSI_A = 0x00;
inline constexpr VirtualKeyCode kVK_ANSI_S = 0x01;
inline constexpr VirtualKeyCode kVK_ANSI_D = 0x02;
inline constexpr VirtualKeyCode kVK_ANSI_F = 0x03;
inline constexpr VirtualKeyCode kVK_ANSI_H = 0x04;
inline constexpr VirtualKeyCode kVK_ANSI_G = 0x05;
inline constexpr VirtualKeyCode kVK_ANSI_Z = 0x06;
inline constexpr VirtualKeyCode kVK_ANSI_X = 0x07;
inline constexpr VirtualKeyCode kVK_ANSI_C = 0x08;
inline constexpr VirtualKeyCode kVK_ANSI_V = 0x09;
inline constexpr VirtualKeyCode kVK_ANSI_B = 0x0B;
inline constexpr VirtualKeyCode kVK_ANSI_Q = 0x0C;
inline constexpr VirtualKeyCode kVK_ANSI_W = 0x0D;
inline constexpr VirtualKeyCode kVK_ANSI_E = 0x0E;
inline constexpr VirtualKeyCode kVK_ANSI_R = 0x0F;
inline constexpr VirtualKeyCode kVK_ANSI_Y = 0x10;
inline constexpr VirtualKeyCode kVK_ANSI_T = 0x11;
inline constexpr VirtualKeyCode kVK_ANSI_1 = 0x12;
inline constexpr VirtualKeyCode kVK_ANSI_2 = 0x13;
inline constexpr VirtualKeyCode kVK_ANSI_3 = 0x14;
inline constexpr VirtualKeyCode kVK_ANSI_4 = 0x15;
inline constexpr VirtualKeyCode kVK_ANSI_6 = 0x16;
inline constexpr VirtualKeyCode kVK_ANSI_5 = 0x17;
inline constexpr VirtualKeyCode kVK_ANSI_Equal = 0x18;
inline constexpr VirtualKeyCode kVK_ANSI_9 = 0x19;
inline constexpr VirtualKeyCode kVK_ANSI_7 = 0x1A;
inline constexpr VirtualKeyCode kVK_ANSI_Minus = 0x1B;
inline constexpr VirtualKeyCode kVK_ANSI_8 = 0x1C;
inline constexpr VirtualKeyCode kVK_ANSI_0 = 0x1D;
inline constexpr VirtualKeyCode kVK_ANSI_O = 0x1F;
inline constexpr VirtualKeyCode kVK_ANSI_U = 0x20;
inline constexpr VirtualKeyCode kVK_ANSI_I = 0x22;
inline constexpr VirtualKeyCode kVK_ANSI_P = 0x23;
inline constexpr VirtualKeyCode kVK_Return = 0x24;
inline constexpr VirtualKeyCode kVK_ANSI_L = 0x25;
inline constexpr VirtualKeyCode kVK_ANSI_J = 0x26;
inline constexpr VirtualKeyCode kVK_ANSI_K = 0x28;
inline constexpr VirtualKeyCode kVK_ANSI_Comma = 0x2B;
inline constexpr VirtualKeyCode kVK_ANSI_Slash = 0x2C;
inline constexpr VirtualKeyCode kVK_ANSI_N = 0x2D;
inline constexpr VirtualKeyCode kVK_ANSI_M = 0x2E;
inline constexpr VirtualKeyCode kVK_ANSI_Period = 0x2F;
inline constexpr VirtualKeyCode kVK_Tab = 0x30;
inline constexpr VirtualKeyCode kVK_Space = 0x31;
inline constexpr VirtualKeyCode kVK_Delete = 0x33;
inline constexpr VirtualKeyCode kVK_Escape = 0x35;
inline constexpr VirtualKeyCode kVK_RightCommand = 0x36;
inline constexpr VirtualKeyCode kVK_Command = 0x37;
inline constexpr VirtualKeyCode kVK_Shift = 0x38;
inline constexpr VirtualKeyCode kVK_Option = 0x3A;
inline constexpr VirtualKeyCode kVK_Control = 0x3B;
inline constexpr VirtualKeyCode kVK_RightShift = 0x3C;
inline constexpr VirtualKeyCode kVK_RightOption = 0x3D;
inline constexpr VirtualKeyCode kVK_RightControl = 0x3E;
inline constexpr VirtualKeyCode kVK_ANSI_KeypadEnter = 0x4C;

}  // namespace sipo
