// The classic Mac types (MacTypes.h) that every framework header brings in.
// QuickDraw's `Point`, `Rect` and `Size` are among them, at global scope:
// code that includes the frameworks says `sipo::Point` where it means its own.
#pragma once

#include <stdint.h>

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef int32_t OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;

typedef long Size;
struct Point {
    short v;
    short h;
};
typedef struct Point Point;
struct Rect {
    short top;
    short left;
    short bottom;
    short right;
};
typedef struct Rect Rect;
