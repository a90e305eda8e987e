#include "velmora/engine/engine.h"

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
    if (content)
        layout()->addWidget(content);
}

Engine::Engine(QStringList arguments, QObject *parent)
    : QObject(parent), m_registry(m_messenger), m_view(new EngineView), m_arguments(std::move(arguments))
{
}

Engine::~Engine()
{
    // The host's window owns the view once it is placed there.
    if (m_view && !m_view->parent())
        delete m_view;
}

} // namespace velmora::engine
