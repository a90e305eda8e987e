/*
 * Keeps a row of option views in step with the options, the value and the callback. New options go
 * through rebuild, which makes the views afresh, wires their taps and then marks the chosen one; a
 * new callback only rewires, and a new value only marks again. A tap leaves m_value alone, so the
 * mark moves when the owner passes a value back in.
 */
#include "core/widgets/controls/choice_control.h"

namespace velmora {

ChoiceControl::ChoiceControl(QWidget *parent) : QWidget(parent) {}

ChoiceControl::~ChoiceControl() = default;

void ChoiceControl::init(QList<ChoiceOption<QVariant>> options, QVariant value,
                         std::function<void(const QVariant &)> onChanged)
{
    m_options = std::move(options);
    m_value = std::move(value);
    m_onChanged = std::move(onChanged);
    rebuild();
}

void ChoiceControl::rebuild()
{
    for (Pressable *view : m_views)
        delete view;
    m_views.clear();
    for (int i = 0; i < m_options.size(); ++i) {
        Pressable *view = makeView(i);
        m_views.push_back(view);
        // A child made under a parent that is already visible stays hidden until it is shown.
        if (view->parentWidget() && view->parentWidget()->isVisible())
            view->show();
    }
    wire();
    setVariantValue(m_value);
    viewsRebuilt();
}

void ChoiceControl::wire()
{
    for (size_t i = 0; i < m_views.size(); ++i) {
        // The tap looks its option up by index, so m_views and m_options must keep the same order.
        if (m_onChanged)
            m_views[i]->setAction([this, i] { m_onChanged(m_options[int(i)].value); });
        else
            m_views[i]->setAction({});
    }
}

void ChoiceControl::setVariantOptions(const QList<ChoiceOption<QVariant>> &options)
{
    m_options = options;
    rebuild();
}

void ChoiceControl::setVariantOnChanged(std::function<void(const QVariant &)> onChanged)
{
    m_onChanged = std::move(onChanged);
    wire();
}

void ChoiceControl::setVariantValue(const QVariant &value)
{
    m_value = value;
    for (size_t i = 0; i < m_views.size(); ++i) {
        const bool chosen = m_options[int(i)].value == value;
        m_views[i]->setSelected(chosen);
        markChosen(m_views[i], chosen);
    }
    update();
}

std::optional<int> ChoiceControl::selectedIndex() const
{
    // With duplicate values the first match counts here, while setVariantValue marks all of them.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == m_value)
            return i;
    }
    return std::nullopt;
}

} // namespace velmora
