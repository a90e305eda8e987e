/*
 * Keeps the pages of the running program on stacks and moves between them by location. Full pages
 * lie on a root stack; section pages lie on one stack per branch inside a shell, which is itself
 * the bottom page of the root stack. A request passes through the session's redirects, is matched
 * to a route, and is then either handed to a living page or built and pushed. Location listeners
 * are told only when the location in front differs from the last one announced. A session change
 * sends the current location through the redirects again.
 */
#include "app/router.h"

#include "app/app_services.h"
#include "core/debug_log.h"

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include <array>
#include <vector>

namespace velmora {

namespace {

// Indexed by branch number, so the order must agree with the ShellBranch constants. Each entry
// also needs a route of its own, because showBranch and navigate dereference its match unchecked.
constexpr std::array<QStringView, ShellBranch::count> branchRoots = {u"/tasks", u"/ports", u"/messages",
                                                                     u"/notifications", u"/board"};

struct RoutedPage {
    QString location;
    RouteMatch match;
    // Turns null when the widget is destroyed from outside the stack, which the stack's methods
    // check for.
    QPointer<QWidget> widget;
    bool routeless = false; // pushed without a route; it keeps the location of the page below
};

// One stack of pages; only the top one is shown, the ones below stay alive, hidden.
class PageStack {
public:
    explicit PageStack(QWidget *host) : m_layout(new QStackedLayout(host)) {}

    bool empty() const { return m_pages.empty(); }
    int size() const { return int(m_pages.size()); }
    const RoutedPage &top() const { return m_pages.back(); }
    RoutedPage &at(int index) { return m_pages[size_t(index)]; }
    const std::vector<RoutedPage> &pages() const { return m_pages; }

    // The layout makes the widget a child of the host, so the host owns it from here on.
    void push(RoutedPage page)
    {
        m_layout->addWidget(page.widget);
        m_pages.push_back(std::move(page));
        showTop();
    }
    // Removes pages from the top until size are left; a stack that is already that small loses
    // nothing.
    void popTo(int size)
    {
        while (int(m_pages.size()) > size) {
            if (QWidget *widget = m_pages.back().widget) {
                widget->hide();
                m_layout->removeWidget(widget);
                // Deletion waits for the event loop, because the pop may have been asked for by a
                // handler of this very page.
                widget->deleteLater();
            }
            m_pages.pop_back();
        }
        showTop();
    }
    // The index of the page that holds view; -1 when none does.
    int indexOf(const QWidget *view) const
    {
        // Climbs through the parents, so a button deep inside a page finds that page. The nearest
        // enclosing page wins.
        for (const QWidget *w = view; w; w = w->parentWidget()) {
            for (size_t i = 0; i < m_pages.size(); ++i)
                if (m_pages[i].widget == w)
                    return int(i);
        }
        return -1;
    }

private:
    void showTop()
    {
        if (!m_pages.empty() && m_pages.back().widget)
            m_layout->setCurrentWidget(m_pages.back().widget);
    }

    QStackedLayout *m_layout;
    std::vector<RoutedPage> m_pages;
};

} // namespace

// The state behind AppRouter, which also serves as the navigation interface the shell calls back
// into.
class AppRouterPrivate : public ShellNavigation {
public:
    AppRouterPrivate(AppServices &services, RoutePages pages, QWidget *parent)
        : services(services), pages(std::move(pages)), view(new QWidget(parent)), root(view)
    {
        view->setObjectName(QStringLiteral("AppRouter"));
    }
    // A parent may already have destroyed the view; the guarded pointer is then null and the
    // delete does nothing.
    ~AppRouterPrivate() override { delete view.data(); }

    // The shell's navigation state.
    int currentIndex() const override { return current; }
    void goBranch(int index, bool initialLocation) override;
    Subscription listenBranch(std::function<void()> listener) override { return branchChanged.listen(std::move(listener)); }
    QWidget *branches() override { return branchHost; }

    std::optional<QString> resolve(QString location) const;
    void navigate(const QString &location, bool asPush, bool asReplace);
    RoutedPage build(const QString &location, const RouteMatch &match);
    // Hands location to the living page when it shows the same path and follows its route;
    // false when the page has to be built anew. An equal location needs nothing unless asked.
    bool handOver(RoutedPage &page, const QString &location, const RouteMatch &match, bool equalCounts = true);
    void ensureShell();
    void dropShell();
    PageStack &branch(int index);
    void showBranch(int index, bool buildRoot = true);
    // The stack of view's page and its index there; null when view is on no page.
    std::pair<PageStack *, int> find(const QWidget *view) const;
    QString location() const;
    // The page in front: the top of the current section's stack while the shell is in front.
    QWidget *frontPage() const;
    void changed();

    AppServices &services;
    RoutePages pages;
    // Must stay declared before root, whose constructor installs a layout on this widget.
    QPointer<QWidget> view;
    PageStack root;
    ListenerList<> locationChanged;
    ListenerList<> branchChanged;
    Subscription session;

    // The shell, while a shell page is on the root stack (always its bottom page).
    QPointer<QWidget> shell;
    QWidget *branchHost = nullptr;
    QStackedLayout *branchLayout = nullptr;
    // An entry is null until branch() is first asked for that section.
    std::array<std::unique_ptr<PageStack>, ShellBranch::count> branchStacks;
    std::array<QWidget *, ShellBranch::count> branchWidgets{};
    int current = 0;
    // The location last announced, which changed() compares against.
    QString lastLocation;
};

// Follows redirects until the location is accepted. Signed out, "/ports/a" becomes "/login", which
// the next round accepts. The limit ends a chain that never settles; the caller then gets nullopt
// and leaves the pages alone.
std::optional<QString> AppRouterPrivate::resolve(QString location) const
{
    for (int redirects = 0;; ++redirects) {
        const auto target = redirectFor(services.auth().status(), location);
        if (!target || *target == location)
            return location;
        if (redirects == AppRouter::redirectLimit) {
            logFailure("AppRouter", std::runtime_error("too many redirects at " + location.toStdString()));
            return std::nullopt;
        }
        location = *target;
    }
}

RoutedPage AppRouterPrivate::build(const QString &location, const RouteMatch &match)
{
    return RoutedPage{location, match, pages.page(match)};
}

bool AppRouterPrivate::handOver(RoutedPage &page, const QString &location, const RouteMatch &match, bool equalCounts)
{
    if (page.routeless || page.match.path != match.path || page.match.screen != match.screen)
        return false;
    // go keeps a page that already shows the location. push and replace pass false for
    // equalCounts, so pushing "/ports/a" over itself builds a second page, while "/ports/a?tab=b"
    // can still be taken in place by a page that follows its route.
    if (page.location == location)
        return equalCounts;
    // Following is optional for a page. One that doesn't implement it, or whose widget is gone,
    // yields null and has to be rebuilt.
    auto *follower = dynamic_cast<RouteFollower *>(page.widget.data());
    if (!follower)
        return false;
    // Stored before the page is told, so a page that asks for its location while following already
    // gets the new one.
    page.location = location;
    page.match = match;
    follower->followRoute(match);
    return true;
}

void AppRouterPrivate::ensureShell()
{
    if (shell)
        return;
    // The host has to exist before the shell is built, because the shell can ask for it through
    // branches().
    branchHost = new QWidget;
    branchHost->setObjectName(QStringLiteral("ShellBranches"));
    branchLayout = new QStackedLayout(branchHost);
    for (int i = 0; i < ShellBranch::count; ++i) {
        branchWidgets[i] = nullptr;
        branchStacks[i].reset();
    }
    QWidget *built = pages.shell(*this);
    // The shell is no page of its own: its path and location stay empty, and location() looks into
    // the current branch instead while nothing covers the shell.
    RouteMatch match{RouteScreen::tasks, QString(), -1, {}};
    root.push(RoutedPage{QString(), match, built});
    // Set last: until then goBranch ignores calls, including those made while the shell is being
    // built.
    shell = built;
}

// Closes the shell together with the full pages above it. Section pages and their state are not
// kept for a later shell.
void AppRouterPrivate::dropShell()
{
    if (!shell)
        return;
    root.popTo(0);
    shell = nullptr;
    branchHost = nullptr;
    branchLayout = nullptr;
    // Frees only the stacks' records; the widgets belong to their parents.
    for (auto &stack : branchStacks)
        stack.reset();
    branchWidgets.fill(nullptr);
    current = 0;
}

// Creates the section's stack on first use. Needs the shell's branch layout, and an index from 0
// to ShellBranch::count - 1.
PageStack &AppRouterPrivate::branch(int index)
{
    if (!branchStacks[index]) {
        auto *host = new QWidget;
        host->setObjectName(QStringLiteral("ShellBranch%1").arg(index));
        branchStacks[index] = std::make_unique<PageStack>(host);
        branchWidgets[index] = host;
        branchLayout->addWidget(host);
    }
    return *branchStacks[index];
}

// With buildRoot false a new section stays empty, and the caller has to push its first page
// itself.
void AppRouterPrivate::showBranch(int index, bool buildRoot)
{
    PageStack &stack = branch(index);
    if (buildRoot && stack.empty()) {
        // A branch is built when first visited.
        const QString rootLocation = branchRoots[index].toString();
        stack.push(build(rootLocation, *matchRoute(rootLocation)));
    }
    branchLayout->setCurrentWidget(branchWidgets[index]);
    // The new index is stored before the listeners run, so they read it from currentIndex().
    const bool switched = current != index;
    current = index;
    if (switched)
        branchChanged.notify();
}

// Switching keeps each section's stack. With initialLocation the section returns to its first
// page: "/ports" with "/ports/a" on top is cut back to "/ports".
void AppRouterPrivate::goBranch(int index, bool initialLocation)
{
    if (index < 0 || index >= ShellBranch::count || !shell)
        return;
    showBranch(index);
    if (initialLocation)
        branch(index).popTo(1);
    // The pages above the shell belong to no branch.
    root.popTo(1);
    changed();
}

void AppRouterPrivate::navigate(const QString &requested, bool asPush, bool asReplace)
{
    // Everything below works on the redirected location, not the requested one.
    const auto location = resolve(requested);
    if (!location)
        return;
    const auto match = matchRoute(*location);
    if (!match) {
        logFailure("AppRouter", std::runtime_error("no page for " + location->toStdString()));
        return;
    }
    const bool inShell = match->branch >= 0;
    // Size 1 means that no full page covers the shell. When one does, a pushed section page goes
    // on top of it on the root stack.
    const bool shellInFront = shell && root.size() == 1;

    if (asPush || asReplace) {
        if (inShell && shellInFront) {
            PageStack &stack = branch(match->branch);
            const bool branchRoot = match->path == branchRoots[match->branch];
            if (stack.empty() && branchRoot) {
                // The section's first page, built for the query it is asked with.
                stack.push(build(*location, *match));
                showBranch(match->branch, false);
                changed();
                return;
            }
            // Builds the section's first page if needed, so pushing "/ports/a" from the tasks
            // section leaves "/ports" beneath it to go back to.
            showBranch(match->branch);
            if (handOver(stack.at(stack.size() - 1), *location, *match, false)) {
                changed();
                return;
            }
            // The section's first page is never replaced, since going back relies on it.
            if (asReplace && stack.size() > 1)
                stack.popTo(stack.size() - 1);
            stack.push(build(*location, *match));
        } else if (!root.empty()) {
            // A full page, or a section's page over a full page, goes on the root stack.
            if (asReplace && root.size() > 1)
                root.popTo(root.size() - 1);
            else if (asReplace && !shell)
                root.popTo(0);
            // When replacing, a page above the bottom or a lone full page has been removed by now;
            // the shell stays and the new page covers it.
            root.push(build(*location, *match));
        } else {
            // With no page yet there is nothing to push onto, so the request is handled like go.
            navigate(*location, false, false);
            return;
        }
        changed();
        return;
    }

    // go: the stack is rebuilt for the location; pages without a route close.
    while (!root.empty() && root.top().routeless)
        root.popTo(root.size() - 1);
    if (!inShell) {
        dropShell();
        // Dropping a shell empties the root stack, so this can only hold for a lone full page that
        // was there before: going from "/login" to "/login" keeps the page and what was typed into
        // it.
        const bool same = root.size() == 1 && handOver(root.at(0), *location, *match);
        if (!same) {
            root.popTo(0);
            root.push(build(*location, *match));
        }
        changed();
        return;
    }
    // An existing shell stays with its sections and only the pages above it close. Without one,
    // the full pages go, because the shell has to be the bottom page.
    root.popTo(shell ? 1 : 0);
    ensureShell();
    showBranch(match->branch, false);
    PageStack &stack = branch(match->branch);
    // The branch's root page, then the page itself; pages that stay keep their state.
    const QString rootLocation = branchRoots[match->branch].toString();
    // "/messages?port=a" has the section's own path, so it becomes the first page, query included.
    // "/ports/a" instead gets "/ports" as first page and goes second.
    const QString first = match->path == rootLocation ? *location : rootLocation;
    if (stack.empty() || !handOver(stack.at(0), first, *matchRoute(first))) {
        stack.popTo(0);
        stack.push(build(first, *matchRoute(first)));
    }
    if (first == *location) {
        stack.popTo(1);
    } else if (stack.size() >= 2 && handOver(stack.at(1), *location, *match)) {
        stack.popTo(2);
    } else {
        stack.popTo(1);
        stack.push(build(*location, *match));
    }
    changed();
}

std::pair<PageStack *, int> AppRouterPrivate::find(const QWidget *view) const
{
    // The branches are searched first, because a view inside a section page may also lie inside
    // the shell on the root stack.
    for (const auto &stack : branchStacks) {
        if (!stack)
            continue;
        const int index = stack->indexOf(view);
        if (index >= 0)
            return {stack.get(), index};
    }
    const int index = root.indexOf(view);
    // The shell itself is not reported as a page, so its own controls, outside the section pages,
    // belong to no stack and cannot pop anything.
    if (index >= 0 && !(shell && index == 0))
        return {const_cast<PageStack *>(&root), index};
    return {nullptr, -1};
}

QString AppRouterPrivate::location() const
{
    if (root.empty())
        return QString();
    if (shell && root.size() == 1)
        return branchStacks[current] ? branchStacks[current]->top().location : QString();
    return root.top().location;
}

QWidget *AppRouterPrivate::frontPage() const
{
    if (root.empty())
        return nullptr;
    if (shell && root.size() == 1)
        return branchStacks[current] && !branchStacks[current]->empty() ? branchStacks[current]->top().widget.data()
                                                                         : nullptr;
    return root.top().widget;
}

void AppRouterPrivate::changed()
{
    const QString now = location();
    if (now == lastLocation)
        return;
    // Stored before the listeners run, so one that navigates again is compared with the location
    // just reached.
    lastLocation = now;
    locationChanged.notify();
}

AppRouter::AppRouter(AppServices &services, RoutePages pages, QWidget *parent)
    : d(std::make_unique<AppRouterPrivate>(services, std::move(pages), parent))
{
    // Done before the first go below, so the navigator is already provided when pages enter the
    // view.
    Navigator::provide(d->view, this);
    // Every change of the session re-runs the redirect for the location in front.
    d->session = services.auth().addListener([this] {
        const QString now = location();
        const auto target = d->resolve(now);
        if (target && *target != now)
            go(*target);
    });
    // Goes through the redirects too: a session already signed out starts at "/login" without
    // building the splash page.
    go(QStringLiteral("/"));
}

AppRouter::~AppRouter()
{
    // The session is let go first, so no change of it can navigate during teardown. The navigator
    // is withdrawn while the view still exists, which d destroys afterwards.
    d->session.reset();
    Navigator::withdraw(d->view, this);
}

QWidget *AppRouter::view() const
{
    return d->view;
}

void AppRouter::push(const QString &route)
{
    d->navigate(route, true, false);
}

QCoro::Task<void> AppRouter::pushAndWait(const QString &route)
{
    // The page in front is compared before and after, which also covers a route that was refused:
    // the front stays the same and there is no page to wait for. This is a plain function, so the
    // push is done when it returns.
    const QWidget *before = d->frontPage();
    push(route);
    QWidget *front = d->frontPage();
    // A page that took the route in place is not the new page; nothing to wait for.
    if (front == before)
        return untilGone(nullptr);
    return untilGone(front);
}

QCoro::Task<void> AppRouter::pushPage(QWidget *page)
{
    RouteMatch match{RouteScreen::splash, QString(), -1, {}};
    // The page takes over the location in front, so location() stays the same and no listener
    // needs telling. It lies on the root stack, above the shell, and the next go closes it.
    d->root.push(RoutedPage{location(), match, page, true});
    return untilGone(page);
}

void AppRouter::go(const QString &route)
{
    d->navigate(route, false, false);
}

void AppRouter::replace(const QString &route)
{
    d->navigate(route, false, true);
}

// The first page of a stack cannot be popped, and a view outside the pages has no stack.
bool AppRouter::canPop(const QWidget *view) const
{
    const auto [stack, index] = d->find(view);
    return stack && index > 0;
}

void AppRouter::pop(const QWidget *view)
{
    const auto [stack, index] = d->find(view);
    if (!stack || index <= 0)
        return;
    // Removes view's page and everything above it: with index 1 in a stack of three, one page is
    // left.
    stack->popTo(index);
    d->changed();
}

QString AppRouter::location() const
{
    return d->location();
}

QString AppRouter::pathOf(const QWidget *view) const
{
    const auto [stack, index] = d->find(view);
    // The path comes without its query, and is empty for a page pushed without a route.
    return stack ? stack->pages()[size_t(index)].match.path : QString();
}

Subscription AppRouter::listenLocation(std::function<void()> listener)
{
    return d->locationChanged.listen(std::move(listener));
}

std::unique_ptr<AppRouter> createRouter(AppServices &services, QWidget *parent)
{
    return std::make_unique<AppRouter>(services, RoutePages::standard(), parent);
}

} // namespace velmora
