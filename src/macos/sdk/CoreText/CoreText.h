// Core Text (CoreText.framework): attributed text laid out in lines and
// frames and drawn into Core Graphics contexts.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

CF_EXTERN_C_BEGIN
CF_IMPLICIT_BRIDGING_ENABLED
CF_ASSUME_NONNULL_BEGIN

typedef const struct CF_BRIDGED_TYPE(NSFont) __CTFont* CTFontRef;
typedef const struct CF_BRIDGED_TYPE(id) __CTLine* CTLineRef;
typedef const struct CF_BRIDGED_TYPE(id) __CTFrame* CTFrameRef;
typedef const struct CF_BRIDGED_TYPE(id) __CTFramesetter* CTFramesetterRef;
typedef const struct CF_BRIDGED_TYPE(id) __CTParagraphStyle* CTParagraphStyleRef;

// Attribute names of attributed strings.
extern const CFStringRef kCTFontAttributeName;
extern const CFStringRef kCTForegroundColorAttributeName;
extern const CFStringRef kCTKernAttributeName;
extern const CFStringRef kCTParagraphStyleAttributeName;

typedef CF_ENUM(uint8_t, CTTextAlignment) {
    kCTTextAlignmentLeft = 0,
    kCTTextAlignmentRight = 1,
    kCTTextAlignmentCenter = 2,
    kCTTextAlignmentJustified = 3,
    kCTTextAlignmentNatural = 4
};
typedef CF_ENUM(uint32_t, CTParagraphStyleSpecifier) { kCTParagraphStyleSpecifierAlignment = 0 };
typedef struct CTParagraphStyleSetting {
    CTParagraphStyleSpecifier spec;
    size_t valueSize;
    const void* value;
} CTParagraphStyleSetting;
CTParagraphStyleRef CTParagraphStyleCreate(const CTParagraphStyleSetting* _Nullable settings,
                                           size_t settingCount) CF_RETURNS_RETAINED;

// Lines.
typedef CF_ENUM(uint32_t, CTLineTruncationType) {
    kCTLineTruncationStart = 0,
    kCTLineTruncationEnd = 1,
    kCTLineTruncationMiddle = 2
};
CTLineRef CTLineCreateWithAttributedString(CFAttributedStringRef attrString) CF_RETURNS_RETAINED;
CTLineRef _Nullable CTLineCreateTruncatedLine(
    CTLineRef line, double width, CTLineTruncationType truncationType,
    CTLineRef _Nullable truncationToken) CF_RETURNS_RETAINED;
double CTLineGetTypographicBounds(CTLineRef line, CGFloat* _Nullable ascent,
                                  CGFloat* _Nullable descent, CGFloat* _Nullable leading);
void CTLineDraw(CTLineRef line, CGContextRef context);

// Frames.
CTFramesetterRef CTFramesetterCreateWithAttributedString(CFAttributedStringRef attrString)
    CF_RETURNS_RETAINED;
CTFrameRef CTFramesetterCreateFrame(CTFramesetterRef framesetter, CFRange stringRange,
                                    CGPathRef path,
                                    CFDictionaryRef _Nullable frameAttributes) CF_RETURNS_RETAINED;
CGSize CTFramesetterSuggestFrameSizeWithConstraints(CTFramesetterRef framesetter,
                                                    CFRange stringRange,
                                                    CFDictionaryRef _Nullable frameAttributes,
                                                    CGSize constraints,
                                                    CFRange* _Nullable fitRange);
CFArrayRef CTFrameGetLines(CTFrameRef frame);
void CTFrameGetLineOrigins(CTFrameRef frame, CFRange range, CGPoint origins[_Nonnull]);
void CTFrameDraw(CTFrameRef frame, CGContextRef context);

CF_ASSUME_NONNULL_END
CF_IMPLICIT_BRIDGING_DISABLED
CF_EXTERN_C_END
