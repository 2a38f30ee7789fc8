// One move-only owner for every kind of Windows handle the toolkit holds.
// Each kind names its own invalid value and its own close function, so a find
// handle (INVALID_HANDLE_VALUE) is never mistaken for a process (null).
#pragma once

#include <windows.h>

#include <utility>

namespace toolkit {

template <typename Kind>
class Owned {
public:
    using Handle = typename Kind::Handle;

    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    Owned(Owned&& other) noexcept : handle_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Kind::invalid(); }

    Handle release() { return std::exchange(handle_, Kind::invalid()); }

    void reset(Handle handle = Kind::invalid())
    {
        if (handle_ != Kind::invalid()) Kind::close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Kind::invalid();
};

struct KernelHandleKind {
    using Handle = HANDLE;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { CloseHandle(h); }
};

// CreateFile, unlike most calls that open a kernel object, fails with
// INVALID_HANDLE_VALUE.
struct FileHandleKind {
    using Handle = HANDLE;
    static Handle invalid() { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) { CloseHandle(h); }
};

struct FindHandleKind {
    using Handle = HANDLE;
    static Handle invalid() { return INVALID_HANDLE_VALUE; }
    static void close(Handle h) { FindClose(h); }
};

struct WindowKind {
    using Handle = HWND;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { DestroyWindow(h); }
};

struct BitmapKind {
    using Handle = HBITMAP;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { DeleteObject(h); }
};

struct MemoryDcKind {
    using Handle = HDC;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { DeleteDC(h); }
};

// The whole screen's DC is borrowed from Windows, not made: it goes back by
// ReleaseDC, never by DeleteDC.
struct ScreenDcKind {
    using Handle = HDC;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { ReleaseDC(nullptr, h); }
};

// A block of the process heap, as HeapAlloc gives it.
struct HeapBlockKind {
    using Handle = void*;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { HeapFree(GetProcessHeap(), 0, h); }
};

// The copy of the environment that GetEnvironmentStringsW makes.
struct EnvironmentKind {
    using Handle = wchar_t*;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { FreeEnvironmentStringsW(h); }
};

struct HookKind {
    using Handle = HHOOK;
    static Handle invalid() { return nullptr; }
    static void close(Handle h) { UnhookWindowsHookEx(h); }
};

using OwnedHandle = Owned<KernelHandleKind>;
using OwnedFile = Owned<FileHandleKind>;
using OwnedFind = Owned<FindHandleKind>;
using OwnedWindow = Owned<WindowKind>;
using OwnedBitmap = Owned<BitmapKind>;
using OwnedMemoryDc = Owned<MemoryDcKind>;
using OwnedScreenDc = Owned<ScreenDcKind>;
using OwnedHeapBlock = Owned<HeapBlockKind>;
using OwnedEnvironment = Owned<EnvironmentKind>;
using OwnedHook = Owned<HookKind>;

inline OwnedScreenDc screen_dc() { return OwnedScreenDc(GetDC(nullptr)); }

}  // namespace toolkit
