#include "velmora/engine/engine.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace velmora::engine {

EngineView::EngineView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void EngineView::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (!content)
        return;
    layout()->addWidget(content);
    // A layout shows a child of a visible view only on the next turn, after the window's frame
    // that is already due; shown now, that frame paints it.
    if (isVisible() && !(content->isHidden() && content->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
        content->setVisible(true);
        // What the content set on its show (texts, sizes) is laid out before that frame too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

Engine::Engine(QStringList arguments, QObject *parent)
    : QObject(parent), m_registry(m_messenger), m_view(std::make_unique<EngineView>()), m_arguments(std::move(arguments))
{
}

Engine::~Engine()
{
    shutDown();
}

void Engine::shutDown()
{
    m_view->setContent(nullptr);
    // QObject would delete the children only after the registry is gone.
    while (!children().isEmpty())
        delete children().last();
}

} // namespace velmora::engine
