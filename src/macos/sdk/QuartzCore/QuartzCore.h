// Core Animation (QuartzCore.framework): the layer behind a layer-backed view.
#pragma once

#include <Foundation/Foundation.h>

NS_ASSUME_NONNULL_BEGIN

@interface CALayer : NSObject
@property CGFloat cornerRadius;
@property BOOL masksToBounds;
@property float opacity;
@end

NS_ASSUME_NONNULL_END
