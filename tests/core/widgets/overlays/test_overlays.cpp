/*
 * Drives modals, confirm dialogs, toasts and runAction through real widgets, then checks what the
 * user sees and what the caller gets back. A typical test builds a page, opens an overlay from a
 * widget on it, acts with keys, mouse or direct calls, and reads the result from a callback or an
 * awaited task. Opening happens before the task is awaited, so tests inspect the overlay first and
 * post the closing step with a zero timer that runs once the await spins the event loop. The stack
 * of open modals and the animation switch are shared by the whole process, so they are reset
 * around each test.
 */
#include "core/layout/widget_scope.h"
#include "core/network/api_exception.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "l10n/app_localizations.h"

#include "support/coro.h"
#include "support/app_fixture.h"
#include "support/fake_navigator.h"
#include "core/widgets/views/l10n_context.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace velmora;

namespace {

// The program's root view nested as the host nests it, with a button on a page below the modals;
// that page reaches a recording navigator.
struct OverlayPage {
    // The default width of 800 gives dialogs, since sheets start below 640. The height is fixed at
    // 600, and the tall sheet test computes its expected height from that number.
    explicit OverlayPage(int width = 800, ThemeMode mode = ThemeMode::light)
        : app(width, 600), root(*app.root), l10n(&L10nContext::l10n(app.root))
    {
        app.setTheme(mode);
        // The navigator is registered on the page surface rather than on a modal, so a push
        // recorded here was resolved through the page.
        Navigator::provide(app.pageSurface(), &navigator);
        pageButton = app.place(new AppButton(QStringLiteral("OverlayPage"), [] {}));
    }
    // Runs before the members are destroyed, so both the surface and the navigator still exist
    // when the registration is taken back.
    ~OverlayPage() { Navigator::withdraw(app.pageSurface(), &navigator); }

    // Has to stay the first member: root and l10n are initialised from it, and being first it is
    // also destroyed last.
    test::HostedApp app;
    QWidget &root;
    const AppLocalizations *l10n;
    test::FakeNavigator navigator;
    AppButton *pageButton;
};

// Returns a builder that creates new widgets on every call. The title is captured by value, so the
// builder does not depend on the argument staying alive. The modal offers a close button and two
// actions; the focus test counts those three stops, and the hold test relies on "Two" being the
// last action.
ModalBuilder plainModal(const QString &title = QStringLiteral("Title"))
{
    return [title](QWidget *parent) -> QWidget * {
        auto *actions = new ModalActions({new AppButton(QStringLiteral("One"), [] {}), new AppButton(QStringLiteral("Two"), [] {})});
        return new AppModal({title, std::nullopt, new QLabel(QStringLiteral("Body")), actions, true}, parent);
    };
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// Searches all descendants of the topmost modal. Null means either that no modal is open or that
// the top one holds no such widget.
template <typename W> W *inTop()
{
    ModalOverlay *top = ModalOverlay::top();
    return top ? top->findChild<W *>() : nullptr;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row with init and cleanup around it.
class TestOverlays : public QObject {
    Q_OBJECT

private slots:
    // Without animation, overlays reach their final state without a wait. Tests about the exit
    // itself switch motion on after this, and the next init switches it off again.
    void init() { AppMotion::setEnabled(false); }
    void cleanup()
    {
        // Ends only because dismiss takes the modal off the open stack at once, even while its
        // exit is still playing. Otherwise top() would keep returning the same modal and the loop
        // would not finish.
        while (ModalOverlay *top = ModalOverlay::top())
            top->dismiss();
        QApplication::processEvents();
        QCOMPARE(ModalOverlay::openCount(), 0);
    }

    void presentationFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<int>("frameWidth");
        // The rows sit on both sides of the breakpoint at 640. The md dialog is capped at 560,
        // while lg at 700 is limited by the window instead: 700 - 668 leaves 32 pixels for the two
        // margins together. The size travels as an int and is cast back in the test.
        QTest::newRow("639 is a sheet") << 639 << int(ModalSize::md) << true << 639;
        QTest::newRow("640 is a dialog") << 640 << int(ModalSize::md) << false << 560;
        QTest::newRow("lg keeps the side margins") << 700 << int(ModalSize::lg) << false << 668;
        QTest::newRow("sm at most 420") << 1200 << int(ModalSize::sm) << false << 420;
    }
    void presentationFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, size);
        QFETCH(bool, sheet);
        QFETCH(int, frameWidth);
        OverlayPage page(width);
        showAppModal(page.pageButton, plainModal(), ModalSize(size), [](std::any) {});
        ModalOverlay *top = ModalOverlay::top();
        QVERIFY(top);
        QCOMPARE(top->presentation(), sheet ? ModalPresentation::sheet : ModalPresentation::dialog);
        auto *modal = inTop<AppModal>();
        QVERIFY(modal);
        // The content has to adopt the presentation of the overlay around it, since its grabber is
        // shown in a sheet only.
        QCOMPARE(modal->presentation(), top->presentation());
        QCOMPARE(modal->grabber()->isVisible(), sheet);
        QCOMPARE(top->geometry(), page.root.rect());
        // The frame gets its size from layout, which may need a few events, so this retries while
        // the event loop runs.
        QTRY_COMPARE(top->frame()->width(), frameWidth);
        if (sheet)
            QCOMPARE(top->frame()->geometry().bottom(), page.root.rect().bottom());
    }

    void tallSheetStopsAndScrolls()
    {
        OverlayPage page(500);
        const ModalBuilder tall = [](QWidget *parent) -> QWidget * {
            auto *body = new QWidget;
            // Far more than the 600 pixels of the window, so the height limit is certain to apply.
            body->setMinimumHeight(2000);
            return new AppModal({QStringLiteral("Tall"), std::nullopt, body, nullptr, true}, parent);
        };
        showAppModal(page.pageButton, tall, ModalSize::md, [](std::any) {});
        ModalOverlay *top = ModalOverlay::top();
        // The sheet may take 92 percent of the window height: 600 * 0.92 gives 552.
        QTRY_COMPARE(top->frame()->height(), int(600 * 0.92));
        QCOMPARE(top->frame()->geometry().bottom(), page.root.rect().bottom());
        auto *modal = inTop<AppModal>();
        // A scroll range above zero shows that the rest of the body can be reached and was not
        // just cut off.
        QTRY_VERIFY(modal->scrollArea()->verticalScrollBar()->maximum() > 0);
    }

    void appModalOutsideAModalIsADialog()
    {
        OverlayPage page;
        // Placed straight under the root with no overlay around it, so there is no presentation to
        // adopt and the dialog form is the fallback. Being declared after page, it is destroyed
        // first and leaves its parent before the parent goes.
        AppModal modal({std::nullopt, std::nullopt, new QLabel(QStringLiteral("Body")), nullptr, false}, &page.root);
        QCOMPARE(modal.presentation(), ModalPresentation::dialog);
        QVERIFY(!modal.closeButton()); // no title, no close button
    }

    void stackedModalsGetALighterScrim()
    {
        OverlayPage page;
        const QColor scrim = AppThemeContext::colors(&page.root).scrim;
        showAppModal(page.pageButton, plainModal(), ModalSize::md, [](std::any) {});
        ModalOverlay *first = ModalOverlay::top();
        QCOMPARE(first->scrimColor(), scrim);
        // Opened from the content of the first modal, as a dialog that asks a further question
        // would be.
        showAppModal(first->content(), plainModal(), ModalSize::md, [](std::any) {});
        ModalOverlay *second = ModalOverlay::top();
        QVERIFY(second != first);
        QCOMPARE(ModalOverlay::openCount(), 2);
        // Same colour with an alpha of 0.22, so two stacked scrims do not darken the page twice at
        // full strength.
        QColor light = scrim;
        light.setAlphaF(0.22);
        QCOMPARE(second->scrimColor(), light);
        QVERIFY(second->isAncestorOf(focused()));

        // The key goes to whatever has focus, which is inside the second modal, so one Escape
        // closes just that one.
        QTest::keyClick(focused(), Qt::Key_Escape);
        QCOMPARE(ModalOverlay::top(), first);
        QVERIFY(first->isAncestorOf(focused())); // focus goes back into the modal below
        QTest::keyClick(focused(), Qt::Key_Escape);
        QCOMPARE(ModalOverlay::openCount(), 0);

        // A modal opened after the stack has emptied gets the full scrim again: the lighter one
        // depends on what is open now, not on how many were opened before.
        showAppModal(page.pageButton, plainModal(), ModalSize::md, [](std::any) {});
        QCOMPARE(ModalOverlay::top()->scrimColor(), scrim);
    }

    void builderThatThrowsLeavesNoModalOpen()
    {
        OverlayPage page;
        // The exception has to reach the caller of showAppModal, and the half-opened modal must be
        // taken back on the way.
        const ModalBuilder failing = [](QWidget *) -> QWidget * { throw std::runtime_error("no content"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, showAppModal(page.pageButton, failing, ModalSize::md, [](std::any) {}));
        QCOMPARE(ModalOverlay::openCount(), 0);
        QVERIFY(!ModalOverlay::top());
        showAppModal(page.pageButton, plainModal(), ModalSize::md, [](std::any) {});
        // A leftover entry in the stack would show here as the lighter scrim of a second modal.
        QCOMPARE(ModalOverlay::top()->scrimColor(), AppThemeContext::colors(&page.root).scrim);
        QTest::keyClick(focused(), Qt::Key_Escape);
        QCOMPARE(ModalOverlay::openCount(), 0);
    }

    void closingAnswersTheResult_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<int>>("expected");
        // An empty optional stands for a dismissal without a value. The rows expecting 7 close the
        // modal explicitly after a gesture that should do nothing; had the gesture closed it, the
        // answer would be empty instead of 7.
        QTest::newRow("escape") << "escape" << std::optional<int>();
        QTest::newRow("scrim") << "scrim" << std::optional<int>();
        QTest::newRow("close button") << "close" << std::optional<int>();
        QTest::newRow("click on the dialog keeps it") << "frame" << std::optional<int>(7);
        QTest::newRow("content closes with a value") << "value" << std::optional<int>(42);
        QTest::newRow("sheet dragged down") << "drag" << std::optional<int>();
        QTest::newRow("sheet nudged stays") << "nudge" << std::optional<int>(7);
    }
    void closingAnswersTheResult()
    {
        QFETCH(QString, how);
        QFETCH(std::optional<int>, expected);
        // The two drag rows need a sheet for its grabber, so they use a width of 500, below the
        // breakpoint.
        OverlayPage page(how == "drag" || how == "nudge" ? 500 : 800);
        auto task = showAppModal<int>(page.pageButton, plainModal());
        ModalOverlay *top = ModalOverlay::top();
        QVERIFY(top);
        // Fires inside the await below, when the caller is already waiting. With top as its
        // context object, the timer is dropped if the overlay is destroyed first.
        QTimer::singleShot(0, top, [top, how] {
            if (how == "drag" || how == "nudge") {
                QWidget *grabber = top->findChild<AppModal *>()->grabber();
                QVERIFY(grabber->isVisible());
                const QPoint from = grabber->rect().center();
                QTest::mousePress(grabber, Qt::LeftButton, {}, from);
                // The gesture is a press and a release at another height. 200 pixels down
                // dismisses the sheet, while 10 pixels leaves it open.
                QTest::mouseRelease(grabber, Qt::LeftButton, {}, from + QPoint(0, how == "drag" ? 200 : 10));
                if (how == "nudge")
                    closeModal(top->content(), 7);
                return;
            }
            if (how == "escape") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else if (how == "scrim") {
                // The point lies in the corner of the overlay, clear of the frame, which at this
                // window width is 560 wide.
                QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(4, 4));
            } else if (how == "close") {
                top->findChild<AppModal *>()->closeButton()->activate();
            } else if (how == "frame") {
                // The click is sent to the overlay itself at a point covered by the frame, so the
                // overlay has to tell frame from scrim by position.
                QTest::mouseClick(top, Qt::LeftButton, {}, top->frame()->geometry().center());
                QVERIFY(!top->isClosing());
                closeModal(top->content(), 7);
            } else {
                closeModal(top->content(), 42);
            }
        });
        QCOMPARE(test::await(std::move(task)), expected);
        QCOMPARE(ModalOverlay::openCount(), 0);
    }

    void aHeldModalIgnoresEveryDismissal_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("scrim") << "scrim";
        QTest::newRow("close button") << "close";
        QTest::newRow("sheet dragged down") << "drag";
    }
    void aHeldModalIgnoresEveryDismissal()
    {
        QFETCH(QString, how);
        OverlayPage page(how == "drag" ? 500 : 800);
        auto task = showAppModal<int>(page.pageButton, plainModal());
        ModalOverlay *top = ModalOverlay::top();
        auto *modal = top->findChild<AppModal *>();
        const auto buttons = modal->actions()->buttons();
        // The last action shows the loading state during a hold, and the other one is merely
        // disabled.
        auto *one = qobject_cast<AppButton *>(buttons[0]);
        auto *two = qobject_cast<AppButton *>(buttons[1]);
        // Used twice: under the hold, where it must do nothing, and after it, where it must close
        // the modal. The second use proves that the gesture works and that the hold was what
        // stopped it.
        const auto tryToDismiss = [&] {
            if (how == "escape") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else if (how == "scrim") {
                QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(4, 4));
            } else if (how == "close") {
                QTest::mouseClick(modal->closeButton(), Qt::LeftButton);
            } else {
                const QPoint from = modal->grabber()->rect().center();
                QTest::mousePress(modal->grabber(), Qt::LeftButton, {}, from);
                QTest::mouseRelease(modal->grabber(), Qt::LeftButton, {}, from + QPoint(0, 200));
            }
        };
        {
            // A request runs: nothing but its own end closes the modal.
            ModalHold hold(modal);
            QVERIFY(top->isHeld());
            tryToDismiss();
            // Gives a dismissal that was only posted the chance to run before the check.
            QApplication::processEvents();
            QVERIFY(!top->isClosing());
            QVERIFY(two->isLoading());
            QVERIFY(!one->isEnabled());
            QVERIFY(!modal->closeButton()->isEnabled());
            {
                // Holds nest: ending the inner one must not release the modal while the outer one
                // lives.
                ModalHold nested(modal);
            }
            QVERIFY(top->isHeld());
        }
        QVERIFY(!top->isHeld());
        QVERIFY(!two->isLoading());
        QVERIFY(one->isEnabled());
        QVERIFY(modal->closeButton()->isEnabled());
        tryToDismiss();
        // The dismissal came before the await, so its empty answer has to be kept until someone
        // asks for it.
        QCOMPARE(test::await(std::move(task)), std::optional<int>());
    }

    void aHeldModalStillClosesWithItsResult()
    {
        OverlayPage page;
        auto task = showAppModal<int>(page.pageButton, plainModal());
        ModalOverlay *top = ModalOverlay::top();
        // A hold blocks dismissals by the user but not closeModal, which is how a running request
        // delivers its result. The pointer lets the hold outlive the modal, so releasing it must
        // cope with a modal that is already destroyed.
        auto hold = std::make_unique<ModalHold>(top->content());
        QTimer::singleShot(0, top, [top] { closeModal(top->content(), 5); });
        QCOMPARE(test::await(std::move(task)), std::optional<int>(5));
        hold.reset(); // the modal is gone by now
    }

    void animatedModalLeavesAfterItsExit()
    {
        OverlayPage page;
        AppMotion::setEnabled(true);
        showAppModal(page.pageButton, plainModal(), ModalSize::md, [](std::any) {});
        // QPointer turns null when the object is destroyed, which lets the test tell a modal that
        // is closed from one that is deleted.
        QPointer<ModalOverlay> top = ModalOverlay::top();
        top->dismiss();
        QCOMPARE(ModalOverlay::openCount(), 0); // counted as closed at once
        QVERIFY(!top.isNull());                 // still on screen for its exit
        QTRY_VERIFY(top.isNull());
    }

    void resultIsDroppedWhenTheOpenerIsGone()
    {
        OverlayPage page;
        auto *opener = new QWidget(&page.root);
        bool called = false;
        // The callback form must stay silent when its opener dies, whereas the task form below has
        // to finish with an empty answer, or its waiter would hang.
        showAppModal(opener, plainModal(), ModalSize::md, [&](std::any) { called = true; });
        auto *opener2 = new QWidget(&page.root);
        auto task = showAppModal<int>(opener2, plainModal());
        QCOMPARE(ModalOverlay::openCount(), 2);
        // Each modal goes with its opener, without an answer.
        delete opener2;
        // Only the modal of the deleted opener goes; the one beneath it keeps its own opener and
        // stays open.
        QTRY_COMPARE(ModalOverlay::openCount(), 1);
        QCOMPARE(test::await(std::move(task)), std::optional<int>());
        delete opener;
        QTRY_COMPARE(ModalOverlay::openCount(), 0);
        QVERIFY(!called);
    }

    // The waiter resumes once its opener is wholly gone, so the opener's own guard sees it gone
    // (inside the opener's destructor the guard still held a half-destroyed object).
    void openerGuardSeesTheOpenerGone()
    {
        OverlayPage page;
        auto *opener = new QWidget(&page.root);
        // The opener is passed as a parameter because parameters are copied into the coroutine
        // frame. A capture would live in the temporary lambda, which is gone by the time the
        // coroutine resumes.
        auto task = [](QWidget *opener) -> QCoro::Task<bool> {
            QPointer<QWidget> self(opener);
            auto shown = showAppModal<int>(opener, plainModal());
            const std::optional<int> answer = co_await std::move(shown);
            co_return self.isNull() && !answer;
        }(opener);
        // The coroutine ran up to its co_await when it was called, so the modal is already open
        // here.
        delete opener;
        QVERIFY(test::await(std::move(task)));
    }

    // A modal destroyed with its window while open still releases whoever waits for it.
    void waiterResumesWhenTheWindowGoes()
    {
        auto page = std::make_unique<OverlayPage>();
        auto task = showAppModal<int>(page->pageButton, plainModal());
        QCOMPARE(ModalOverlay::openCount(), 1);
        // Destroys the window and the open modal together. The count must drop right away, with no
        // event loop in between.
        page.reset();
        QCOMPARE(ModalOverlay::openCount(), 0);
        QCOMPARE(test::await(std::move(task)), std::optional<int>());
    }

    // Signing out leaves the page, and the modal it opened does not stay over the sign-in page.
    void modalGoesWithItsPage()
    {
        // Uses the full app rather than OverlayPage, because the opener has to be a routed page
        // that signing out replaces.
        test::HostedApp app;
        app.signIn();
        app.show();
        QWidget *page = app.page();
        QVERIFY(page);
        auto task = showAppModal<int>(page, plainModal());
        QCOMPARE(ModalOverlay::openCount(), 1);
        app.signOut();
        QCOMPARE(app.router().location(), QStringLiteral("/login"));
        QCOMPARE(test::await(std::move(task)), std::optional<int>());
        QTRY_COMPARE(ModalOverlay::openCount(), 0);
        // Checks that the overlay object itself is gone, not just that it no longer counts as
        // open.
        QTRY_VERIFY(!app.root->findChild<ModalOverlay *>());
    }

    void focusStaysInsideTheTopModal()
    {
        OverlayPage page;
        // Gives focus a known place to return to when the modal closes.
        page.pageButton->setFocus(Qt::TabFocusReason);
        showAppModal(page.pageButton, plainModal(), ModalSize::md, [](std::any) {});
        ModalOverlay *top = ModalOverlay::top();
        QVERIFY(top->isAncestorOf(focused()));
        QSet<QWidget *> visited;
        // Six Tabs over three stops go round twice, so the wrap from the last stop to the first is
        // covered too.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QVERIFY2(top->isAncestorOf(focused()), "Tab left the modal");
            visited.insert(focused());
        }
        QCOMPARE(visited.size(), 3); // close button and the two actions
        // Focus requested from code for a widget below must be sent back into the modal as well,
        // not only focus moved by Tab.
        page.pageButton->setFocus(Qt::OtherFocusReason);
        QVERIFY(top->isAncestorOf(focused()));
        top->dismiss();
        QCOMPARE(focused(), page.pageButton); // back where it was
    }

    void actionRowFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("639") << 639 << false;
        QTest::newRow("640") << 640 << true;
    }
    void actionRowFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        OverlayPage page(width);
        showAppModal(page.pageButton, plainModal(), ModalSize::md, [](std::any) {});
        auto *actions = inTop<ModalActions>();
        QVERIFY(actions);
        QCOMPARE(actions->isWide(), wide);
        auto *first = qobject_cast<AppButton *>(actions->buttons().first());
        auto *last = qobject_cast<AppButton *>(actions->buttons().last());
        // Geometry means nothing until the row has been laid out.
        QTRY_VERIFY(last->width() > 0);
        // In a narrow window the last action takes the spare width and ends up more than twice as
        // wide as the first. In a wide one both keep their own width and the last sits at the
        // right edge, within a pixel.
        QCOMPARE(last->expands(), !wide);
        QVERIFY(!first->expands());
        if (wide)
            QVERIFY(qAbs(last->geometry().right() - actions->rect().right()) <= 1);
        else
            QVERIFY(last->width() > first->width() * 2);
    }

    void confirmArithmetic_data()
    {
        QTest::addColumn<bool>("math");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("sum") << true << "8" << true;
        QTest::newRow("spaces around") << true << "  8 " << true;
        QTest::newRow("leading zero") << true << "08" << true;
        QTest::newRow("wrong") << true << "9" << false;
        QTest::newRow("fraction") << true << "8.0" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("words") << true << "eight" << false;
        QTest::newRow("no challenge") << false << "" << true;
    }
    void confirmArithmetic()
    {
        QFETCH(bool, math);
        QFETCH(QString, answer);
        QFETCH(bool, unlocked);
        // The sum is 3 + 5, so the answer must read as the integer 8 after trimming: "  8 " and
        // "08" unlock, "8.0" and "eight" do not. Without the challenge the answer is ignored, and
        // even an empty one unlocks.
        QCOMPARE(confirmUnlocked(math, 3, 5, answer), unlocked);
    }

    void confirmDialogLocksUntilTheSumIsTyped()
    {
        OverlayPage page;
        auto task = showConfirm(page.pageButton, QStringLiteral("Delete?"), QStringLiteral("Gone for good."),
                                QStringLiteral("Delete"), page.l10n->cancel(), {.danger = true, .math = true});
        auto *dialog = inTop<ConfirmDialog>();
        QVERIFY(dialog);
        // The operands are picked by the dialog, so the test checks their range and works out the
        // sum from them instead of expecting fixed numbers.
        QVERIFY(dialog->a() >= 2 && dialog->a() <= 9 && dialog->b() >= 2 && dialog->b() <= 9);
        QCOMPARE(dialog->confirmButton()->variant(), AppButtonVariant::danger);
        // While locked, the button has no action at all, so neither a click nor Return can
        // confirm.
        QVERIFY(!dialog->confirmButton()->hasAction());
        QLineEdit *edit = dialog->answerField()->lineEdit();
        QCOMPARE(focused(), edit);
        const QString sum = QString::number(dialog->a() + dialog->b());
        // One more than the sum is wrong for whatever operands were picked; for 3 and 5 it types
        // 9.
        QTest::keyClicks(edit, QString::number(dialog->a() + dialog->b() + 1));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!ModalOverlay::top()->isClosing()); // a wrong answer changes nothing
        QVERIFY(!dialog->confirmButton()->hasAction());
        // Typing appends, so without clearing, 9 followed by 8 would read as 98.
        edit->clear();
        QTest::keyClicks(edit, sum);
        QVERIFY(dialog->confirmButton()->hasAction());
        QTimer::singleShot(0, dialog, [dialog] { dialog->confirmButton()->activate(); });
        QCOMPARE(test::await(std::move(task)), true);
    }

    void confirmAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("math");
        QTest::addColumn<bool>("expected");
        QTest::newRow("enter confirms") << "enter" << false << true;
        QTest::newRow("cancel") << "cancel" << false << false;
        QTest::newRow("escape") << "escape" << false << false;
        // Here the line edit has the focus and receives Escape first, so the key must still get
        // through to the modal.
        QTest::newRow("escape in the answer field") << "escape" << true << false;
        QTest::newRow("scrim") << "scrim" << false << false;
    }
    void confirmAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, math);
        QFETCH(bool, expected);
        OverlayPage page;
        // The result is a plain bool: cancelling and dismissing both come back as false.
        auto task = showConfirm(page.pageButton, QStringLiteral("Pause?"), QStringLiteral("Message"),
                                QStringLiteral("Pause"), page.l10n->cancel(), {.math = math});
        auto *dialog = inTop<ConfirmDialog>();
        QCOMPARE(dialog->confirmButton()->variant(), AppButtonVariant::primary);
        // Focus starts on the answer field if there is one, else on the confirm button, which is
        // why Return confirms at once. The cast gives both branches of the conditional a common
        // pointer type.
        QCOMPARE(focused(), math ? static_cast<QWidget *>(dialog->answerField()->lineEdit()) : dialog->confirmButton());
        QTimer::singleShot(0, dialog, [dialog, how] {
            if (how == "enter")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else if (how == "cancel")
                dialog->cancelButton()->activate();
            else if (how == "escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(ModalOverlay::top(), Qt::LeftButton, {}, QPoint(3, 3));
        });
        QCOMPARE(test::await(std::move(task)), expected);
    }

    void toastWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("toast");
        // Below the breakpoint the toast fills the window less a margin on both sides; from 640 on
        // it is 380 wide, which leaves 130 on either side.
        QTest::newRow("639 spans the window") << 639 << 639 - 2 * Toast::marginX;
        QTest::newRow("640 is 380") << 640 << 380;
    }
    void toastWidth()
    {
        QFETCH(int, width);
        QFETCH(int, toast);
        OverlayPage page(width);
        showToast(page.pageButton, QStringLiteral("Saved"), ToastTone::success);
        Toast *t = currentToast(&page.root);
        QVERIFY(t);
        QTRY_VERIFY(t->isVisible());
        QCOMPARE(t->width(), toast);
        QCOMPARE(t->geometry().center().x(), page.root.rect().center().x());
        QVERIFY(t->geometry().bottom() < page.root.height());
    }

    void oneToastAtATime()
    {
        OverlayPage page;
        // Motion is needed so that the first toast takes time to leave and the overlap can be
        // observed.
        AppMotion::setEnabled(true);
        showToast(page.pageButton, QStringLiteral("First"), ToastTone::success);
        QPointer<Toast> first = currentToast(&page.root);
        QTRY_VERIFY(first->isVisible());
        showToast(page.pageButton, QStringLiteral("Second"), ToastTone::error);
        // The new toast becomes the current one immediately, although it is not shown until the
        // old one has left.
        QPointer<Toast> second = currentToast(&page.root);
        QCOMPARE(second->message(), QStringLiteral("Second"));
        QVERIFY(first->isLeaving());
        QVERIFY(!second->isVisible()); // waits for the first to leave
        QTRY_VERIFY(first.isNull());
        QTRY_VERIFY(second->isVisible()); // well before the display time
        QCOMPARE(currentToast(&page.root), second.data());
    }

    void toastIconColour()
    {
        const AppColors &light = AppTheme::light().colors;
        const AppColors &dark = AppTheme::dark().colors;
        QCOMPARE(toastIconColor(ToastTone::success, dark, true), dark.success);
        QCOMPARE(toastIconColor(ToastTone::error, dark, true), dark.dangerText);
        const QColor lighter = toastIconColor(ToastTone::success, light, false);
        QVERIFY(lighter.lightnessF() > light.success.lightnessF());
        // The colour is moved 35 percent of the way to white: a red of 0.2 becomes 0.2 + 0.8 *
        // 0.35 = 0.48. The tolerance absorbs rounding of the stored channel.
        QVERIFY(qAbs(lighter.redF() - (light.success.redF() + (1 - light.success.redF()) * 0.35)) < 0.01);
    }

    void runActionOutcomes_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("success with text") << "ok" << true << "Saved";
        // An empty text in the last column stands for no toast at all.
        QTest::newRow("success without text") << "silent" << true << "";
        QTest::newRow("api error") << "api" << false << "Name taken";
    }
    void runActionOutcomes()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, answer);
        QFETCH(QString, toast);
        OverlayPage page;
        // The coroutine reads outcome from the lambda's capture, so action has to live until the
        // await below has finished.
        const ServiceAction action = [outcome]() -> QCoro::Task<void> {
            // Thrown inside a coroutine, the exception is stored in the task and surfaces when
            // runAction awaits it, as a failed request would.
            if (outcome == "api")
                throw ApiException(400, QStringLiteral("conflict"), QStringLiteral("Name taken"));
            co_return;
        };
        const std::optional<QString> success =
            outcome == "ok" ? std::optional<QString>(QStringLiteral("Saved")) : std::nullopt;
        QCOMPARE(test::await(runAction(page.pageButton, action, success)), answer);
        Toast *t = currentToast(&page.root);
        // Qt treats a null and an empty QString as equal, so a missing toast matches the empty
        // text in the row.
        QCOMPARE(t ? t->message() : QString(), toast);
        if (t)
            QCOMPARE(t->tone(), answer ? ToastTone::success : ToastTone::error);
        QCOMPARE(ModalOverlay::openCount(), 0);
    }

    void runActionPassesOtherErrorsOn()
    {
        OverlayPage page;
        const ServiceAction action = []() -> QCoro::Task<void> {
            // The co_return after the throw is never reached, but it makes the lambda a coroutine.
            // Without it the exception would leave the call itself instead of the awaited task.
            throw std::runtime_error("bug");
            co_return;
        };
        // Only an ApiException is turned into a toast and a false answer. Other exceptions pass
        // through to the caller, and no toast hides them.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::await(runAction(page.pageButton, action, QStringLiteral("Saved"))));
        QVERIFY(!currentToast(&page.root));
    }

    // For a reviewer: a dialog and a sheet in both themes.
    void snapshotsOfModals_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("dialog-light") << 1000 << ThemeMode::light;
        QTest::newRow("dialog-dark") << 1000 << ThemeMode::dark;
        QTest::newRow("sheet-light") << 500 << ThemeMode::light;
        QTest::newRow("sheet-dark") << 500 << ThemeMode::dark;
    }
    void snapshotsOfModals()
    {
        QFETCH(int, width);
        QFETCH(ThemeMode, mode);
        OverlayPage page(width, mode);
        auto asking = showConfirm(page.pageButton, QStringLiteral("Log out"), QStringLiteral("Log out of Velmora on this device?"),
                                  QStringLiteral("Log out"), QStringLiteral("Cancel"));
        QTRY_VERIFY(inTop<ConfirmDialog>());
        // The row's tag becomes part of the name, for example modal-dialog-light, so the four rows
        // do not overwrite each other.
        page.app.snapshot(QStringLiteral("modal-%1").arg(QTest::currentDataTag()));
        ModalOverlay::top()->dismiss();
        QVERIFY(!test::await(std::move(asking)));
    }

    void phoneRequiredOffersTheSecuritySettings_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("open") << true;
        QTest::newRow("cancel") << false;
    }
    void phoneRequiredOffersTheSecuritySettings()
    {
        QFETCH(bool, open);
        OverlayPage page;
        const ServiceAction action = []() -> QCoro::Task<void> {
            // This error code leads to a prompt, unlike the "conflict" code in the outcomes test,
            // which ends in an error toast.
            throw ApiException(403, QStringLiteral("phone_required"), QStringLiteral("Link a phone first"));
            co_return;
        };
        // Not awaited here: runAction stays suspended until the prompt is answered, and the test
        // has to answer it first.
        auto task = runAction(page.pageButton, action, QStringLiteral("Saved"));
        QTRY_VERIFY(inTop<ConfirmDialog>());
        auto *dialog = inTop<ConfirmDialog>();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmMessage"))->text(), QStringLiteral("Link a phone first"));
        QCOMPARE(dialog->confirmButton()->label(), page.l10n->phoneRequiredAction());
        QCOMPARE(dialog->cancelButton()->label(), page.l10n->cancel());
        (open ? dialog->confirmButton() : dialog->cancelButton())->activate();
        // False for both buttons, because the action itself has failed even if the user goes on to
        // the settings.
        QCOMPARE(test::await(std::move(task)), false);
        QCOMPARE(page.navigator.pushed, open ? QStringList{QStringLiteral("/settings/security")} : QStringList());
        QVERIFY(!currentToast(&page.root)); // the prompt, not an error toast
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestOverlays)
#include "test_overlays.moc"
