#include "velmora/engine/engine.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmora::engine;

namespace {

// Sets its label's text as it is shown, the way pages read their texts at their show.
class Page : public QWidget {
public:
    Page()
    {
        auto *layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("N"));
        layout->addWidget(label, 0, Qt::AlignLeft);
        label->installEventFilter(this);
    }

    QLabel *label;
    int paintedWidth = -1;

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        label->setText(QStringLiteral("New to the service? Create an account"));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == label && event->type() == QEvent::Paint && paintedWidth < 0)
            paintedWidth = label->width();
        return QWidget::eventFilter(watched, event);
    }
};

bool shown(EngineView &view)
{
    view.resize(640, 400);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

} // namespace

class TestView : public QObject {
    Q_OBJECT
private slots:
    // The window is on screen before the application's content comes; its frame that is already
    // due must paint the content, laid out with what the content set at its show.
    void contentOfAShownViewPaintsInTheNextFrame()
    {
        EngineView view;
        QVERIFY(shown(view));
        auto *page = new Page;
        view.setContent(page);
        QVERIFY(page->isVisible());
        QCOMPARE(page->label->width(), page->label->sizeHint().width());
        QTRY_VERIFY(page->paintedWidth >= 0);
        QCOMPARE(page->paintedWidth, page->label->sizeHint().width());
    }

    void contentWaitsForAHiddenView()
    {
        EngineView view;
        auto *page = new Page;
        view.setContent(page);
        QVERIFY(!page->isVisible());
        QVERIFY(shown(view));
        QVERIFY(page->isVisible());
    }

    void hiddenContentStaysHidden()
    {
        EngineView view;
        QVERIFY(shown(view));
        auto *page = new Page;
        page->hide();
        view.setContent(page);
        QTest::qWait(20);
        QVERIFY(!page->isVisible());
    }

    void replacedContentGoes()
    {
        EngineView view;
        QVERIFY(shown(view));
        QPointer<QWidget> first = new QLabel(QStringLiteral("first"));
        view.setContent(first);
        auto *second = new QLabel(QStringLiteral("second"));
        view.setContent(second);
        QVERIFY(!first);
        QVERIFY(second->isVisible());
        QCOMPARE(view.content(), second);
    }
};

QTEST_MAIN(TestView)
#include "test_view.moc"
