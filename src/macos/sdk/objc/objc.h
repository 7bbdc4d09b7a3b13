// The Objective-C runtime's basic types (objc/objc.h), as documented.
#pragma once

typedef signed char BOOL;
#define nil nullptr
#define Nil nullptr
#define YES ((BOOL)1)
#define NO ((BOOL)0)

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;

#define NS_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define NS_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")
#define NS_REFINED_FOR_SWIFT
#define NS_SWIFT_NAME(name)
#define NS_DESIGNATED_INITIALIZER __attribute__((objc_designated_initializer))
#define NS_RETURNS_RETAINED __attribute__((ns_returns_retained))
#define NS_RETURNS_INNER_POINTER __attribute__((objc_returns_inner_pointer))
#define NS_ENUM(type, name) \
    enum name : type name;  \
    enum name : type
#define NS_OPTIONS(type, name) \
    type name;                 \
    enum : type
#define NS_CLOSED_ENUM(type, name) NS_ENUM(type, name)
#define NS_TYPED_EXTENSIBLE_ENUM
#define NS_TYPED_ENUM
