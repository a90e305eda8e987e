/*
 * Lays out the texts and the switch, and turns a left click on the row into a callback with the
 * opposite of the current value. The click itself leaves m_value alone: until the owner calls
 * setValue, which also updates the switch, the next click reports the same value again.
 */
#include "core/widgets/controls/toggle_row.h"

#include "core/widgets/controls/app_switch.h"
#include "core/widgets/views/display_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velmora {

ToggleRow::ToggleRow(const QString &title, const QString &subtitle, bool value, OnChanged onChanged, QWidget *parent)
    : QWidget(parent), m_value(value), m_onChanged(std::move(onChanged))
{
    setMinimumHeight(int(minHeight));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addStretch(1);
    m_title = new DisplayText(title, AppTextStyles::body, &AppColors::text, this);
    texts->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        m_subtitle = new DisplayText(subtitle, AppTextStyles::caption, &AppColors::textSubtle, this);
        texts->addWidget(m_subtitle);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    // Passes the member, because the parameter was already moved from in the initializer list.
    m_switch = new AppSwitch(value, m_onChanged, title, this);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    if (m_onChanged)
        setCursor(Qt::PointingHandCursor);
}

void ToggleRow::setValue(bool value)
{
    m_value = value;
    m_switch->setValue(value);
}

void ToggleRow::mousePressEvent(QMouseEvent *event)
{
    // Without a callback no press is recorded, so the release never calls an empty function.
    m_pressed = event->button() == Qt::LeftButton && m_onChanged;
    event->accept();
}

void ToggleRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the row cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        m_onChanged(!m_value);
}

} // namespace velmora
