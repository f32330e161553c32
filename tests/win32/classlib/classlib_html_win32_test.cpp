// Views made by class and the HTML view over its browser interface, in real
// windows: making a view from a creation context, the view deleting itself
// with its window, the browser hosted in the view and sized with it, the
// events reaching the view, scripts and their language, a browser that
// cannot be made, and the system's control under Wine (no engine).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/afxhtml.h"
#include "tests/harness/harness.h"
#include "html_fake.h"

using htmltest::HeapCheck;
using htmltest::Log;

namespace {

// Made by name through its runtime class, it records the two browser events it overrides, in
// order, so tests can see which reached it and with what URL.
class CTestHtmlView : public CHtmlView {
    DECLARE_DYNCREATE(CTestHtmlView)
public:
    void OnDocumentComplete(LPCTSTR lpszURL) override {
        events.push_back(std::string("doc ") + lpszURL);
    }
    void OnDownloadComplete() override { events.push_back("download"); }
    std::vector<std::string> events;
};
IMPLEMENT_DYNCREATE(CTestHtmlView, CHtmlView)

// A view whose window refuses to be made.
class CRefusingView : public CView {
    DECLARE_DYNCREATE(CRefusingView)
protected:
    // Returning -1 fails window creation after the view object exists, so AfxCreateView must
    // dispose of a view whose window was never made.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRefusingView, CView)
BEGIN_MESSAGE_MAP(CRefusingView, CView)
ON_WM_CREATE()
END_MESSAGE_MAP()

const CRuntimeClass kNoMaker = {"CNoMaker", 0, nullptr, &CView::classCView};

struct HostWindow {
    // parent() wraps the stage's parent handle as the CWnd that AfxCreateView receives.
    uitest::Stage stage{300, 200, 40, 40};
    CWnd* parent() { return CWnd::FromHandle(stage.parent()); }
};

TEST(HtmlView, ContextsThatMakeNoView) {
    HostWindow host;
    CCreateContext none;
    CCreateContext noMaker;
    noMaker.m_pNewViewClass = &kNoMaker;
    CCreateContext refusing;
    refusing.m_pNewViewClass = RUNTIME_CLASS(CRefusingView);
    // Every case must yield null, free nothing twice and leave no child window under the host.
    const struct {
        const char* name;
        CWnd* parent;
        CCreateContext* context;
    } cases[] = {
        {"no context", host.parent(), nullptr},
        {"no class in the context", host.parent(), &none},
        {"class without a maker", host.parent(), &noMaker},
        {"no parent", nullptr, &refusing},
        {"window refused at WM_CREATE", host.parent(), &refusing},
    };
    for (const auto& c : cases) {
        // Heap checks are scoped to each case, so a double free shows up under the case that
        // caused it.
        htmltest::HeapScope heap;
        EXPECT_EQ(AfxCreateView(c.parent, c.context), nullptr) << c.name;
        EXPECT_EQ(HeapCheck::Get().badFrees(), 0) << c.name << ": nothing freed twice";
        // A null first child shows that no window, not even a half-made one, was left behind.
        EXPECT_EQ(GetWindow(host.stage.parent(), GW_CHILD), nullptr) << c.name << ": no window";
    }
}

TEST(HtmlView, HostsTheBrowserAndDeletesItselfWithItsWindow) {
    // The fake must be in place before the view is made, because the browser is created along with
    // the view.
    htmltest::UseFakeBrowser fake;
    HostWindow host;
    htmltest::HeapScope heap;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CTestHtmlView);
    // 0xE900 is the child ID requested for the view's window.
    CView* made = AfxCreateView(host.parent(), &ctx, 0xE900);
    ASSERT_NE(made, nullptr);
    auto* view = dynamic_cast<CTestHtmlView*>(made);
    ASSERT_NE(view, nullptr) << "made of the class the context names";
    EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, "CTestHtmlView");
    EXPECT_EQ(GetParent(view->m_hWnd), host.stage.parent());
    EXPECT_EQ(GetDlgCtrlID(view->m_hWnd), 0xE900);
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_EQ(Log().host, view->m_hWnd);
    EXPECT_EQ(Log().created, 1);

    view->MoveWindow(5, 6, 120, 90);
    ASSERT_FALSE(Log().rects.empty());
    // The browser's last recorded bounds end at 120 by 90, the new size of the view.
    EXPECT_EQ(Log().rects.back().right, 120) << "the browser follows the view's size";
    EXPECT_EQ(Log().rects.back().bottom, 90);

    EXPECT_FALSE(view->HasHtmlDocument());
    // With no page loaded there is no document, so ExecScript reports S_FALSE rather than an
    // error.
    EXPECT_EQ(view->ExecScript("a()", "JScript"), S_FALSE) << "nothing loaded";
    EXPECT_TRUE(view->Navigate("file:///C:/x/page.htm"));
    view->SetSilent(TRUE);
    EXPECT_EQ(Log().silent, 1);
    EXPECT_TRUE(view->HasHtmlDocument());
    EXPECT_EQ(view->ExecScript("a()", "JScript"), S_OK);
    // A null language falls back to JScript, as the second recorded language shows.
    EXPECT_EQ(view->ExecScript("b()", nullptr), S_OK);
    ASSERT_EQ(Log().scripts.size(), 2u);
    EXPECT_EQ(Log().languages[0], "JScript");
    EXPECT_EQ(Log().languages[1], "JScript") << "the default language";

    // Events fired through the fake reach the overridden handlers in firing order.
    Log().FireDownloadComplete();
    Log().FireDocumentComplete("file:///C:/x/page.htm");
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(view->events[0], "download");
    EXPECT_EQ(view->events[1], "doc file:///C:/x/page.htm");

    ::DestroyWindow(view->m_hWnd);
    // Pending messages must run before the view can be seen deleting itself along with its window.
    uitest::PumpPending();
    EXPECT_TRUE(HeapCheck::Get().Freed(view)) << "the view went with its window";
    EXPECT_EQ(HeapCheck::Get().badFrees(), 0);
    EXPECT_EQ(Log().destroyed, 1);
    EXPECT_EQ(Log().deleted, 1);
    // A null event sink means the view disconnected from the browser before it was freed.
    EXPECT_EQ(Log().events, nullptr) << "no event reaches a view that is gone";
}

TEST(HtmlView, WithoutABrowserTheViewStaysEmpty) {
    htmltest::UseFakeBrowser fake;
    // failCreate makes the fake browser's creation fail, while the view itself is still made.
    Log().failCreate = true;
    HostWindow host;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CTestHtmlView);
    auto* view = static_cast<CTestHtmlView*>(AfxCreateView(host.parent(), &ctx));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetBrowser(), nullptr);
    EXPECT_EQ(Log().deleted, 1) << "the browser that failed is not kept";
    EXPECT_FALSE(view->Navigate("file:///C:/x/page.htm"));
    EXPECT_FALSE(view->HasHtmlDocument());
    EXPECT_EQ(view->ExecScript("a()", "JScript"), S_FALSE);
    EXPECT_TRUE(Log().urls.empty());
    view->DestroyWindow();
}

// Wine has the control but no engine to show a page with.
TEST(HtmlView, SystemBrowserWithoutAnEngine) {
    // A null factory makes views use the system's control; the previous factory is put back once
    // the inner scope ends.
    AFX_HTMLBROWSER_FACTORY old = AfxSetHtmlBrowserFactory(nullptr);
    {
        HostWindow host;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CTestHtmlView);
        auto* view = static_cast<CTestHtmlView*>(AfxCreateView(host.parent(), &ctx));
        ASSERT_NE(view, nullptr);
        view->MoveWindow(0, 0, 200, 150);
        view->Navigate("about:blank");
        view->SetSilent(TRUE);
        // Waiting 300 gives the control time to act on the navigation and the silent setting.
        uitest::PumpFor(300);
        // Whatever the control managed, a script either ran in a document
        // or was not run: never a failure reported as done.
        const HRESULT hr = view->ExecScript("var x = 1;", "JScript");
        // Whether the control builds a document is not fixed here, so only the no-document outcome
        // is checked.
        if (!view->HasHtmlDocument()) {
            EXPECT_EQ(hr, S_FALSE);
        }
        view->DestroyWindow();
        // The view's teardown messages run while the host window still exists.
        uitest::PumpPending();
    }
    AfxSetHtmlBrowserFactory(old);
}

}  // namespace
