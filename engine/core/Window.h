#pragma once
// The engine's window: created from a window description, it routes every message through its
// hook list before the default processing; its own hook is always the first in the list.
// CWindow::Create, Move and Resize return true for failure.
//
// On this system the window is an SDL window (platform/window). It must be created, pumped and
// destroyed on one thread; Destroy closes it there (the application does so at the end of its
// thread), and a CWindow destroyed elsewhere only detaches from it.
#include <cstdint>

#include "engine/core/MsgHook.h"
#include "engine/core/MsgHookList.h"
#include "engine/core/WindowDesc.h"

class CWindowInterface {
public:
    virtual bool Create(const CWindowDesc& desc, HWND parent) = 0;
    virtual HWND GetHwnd() const = 0;
    virtual bool Move(int32_t x, int32_t y) = 0;
    virtual void ApplySize() = 0;
    virtual void SetSize(int32_t width, int32_t height) = 0;
    virtual bool Resize(int32_t width, int32_t height) = 0;
    virtual void GetSize(int32_t& width, int32_t& height) const = 0;
    virtual void SetCursorHidden(bool hidden) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool IsCursorShown() const = 0;
    virtual CWindowDesc* GetDesc() = 0;
    virtual bool IsMinimised() const = 0;
    virtual CMsgHookList* GetHookList() = 0;
    virtual void ClearHooks() = 0;
    virtual ~CWindowInterface() = default;
};

class CWindow : public CMsgHook, public CWindowInterface {
public:
    CWindow() = default;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    ~CWindow() override;

    bool Create(const CWindowDesc& desc, HWND parent) override;
    HWND GetHwnd() const override { return m_hwnd; }
    bool Move(int32_t x, int32_t y) override;
    void ApplySize() override;
    void SetSize(int32_t width, int32_t height) override;
    bool Resize(int32_t width, int32_t height) override;
    void GetSize(int32_t& width, int32_t& height) const override;
    void SetCursorHidden(bool hidden) override;
    void ShowCursor(bool show) override;
    bool IsCursorShown() const override { return m_cursorShown; }
    CWindowDesc* GetDesc() override { return &m_desc; }
    bool IsMinimised() const override { return m_minimised; }
    CMsgHookList* GetHookList() override { return &m_hooks; }
    void ClearHooks() override { m_hooks.Clear(); }

    // The window's own hook.
    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Closes the native window (WM_DESTROY, WM_NCDESTROY), on the thread that created it.
    void Destroy();

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Registers the class the first time (process-wide) and tells whether it exists.
    static bool PrepareClass(const std::string& className, bool& hasMenu);
    bool CreateNative(HWND parent);

    HWND m_hwnd = nullptr;
    bool m_cursorShown = true;
    bool m_cursorHidden = false;
    bool m_hasMenu = false;
    bool m_sizeChanged = false;
    bool m_minimised = false;
    WNDPROC m_previousProc = nullptr;
    CWindowDesc m_desc;
    CMsgHookList m_hooks;
};
