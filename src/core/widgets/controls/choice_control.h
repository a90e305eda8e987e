#pragma once

#include "core/widgets/controls/choice_option.h"
#include "core/widgets/controls/pressable.h"

#include <QWidget>

#include <optional>
#include <type_traits>
#include <vector>

namespace velmora {

// What a segmented control and a chip group share: the options, one view per option, the value
// the owner passes in and the callback that reports a tap. The control never changes the value
// itself: every tap reports its option's value, also when it is the chosen one, and an option is
// shown as chosen exactly when its value equals the value. Without a callback the views are
// disabled.
class ChoiceControl : public QWidget {
    Q_OBJECT
public:
    ~ChoiceControl() override;

    template <typename T> void setValue(const T &value) { setVariantValue(QVariant::fromValue(value)); }
    void setVariantValue(const QVariant &value);
    QVariant value() const { return m_value; }

    template <typename T> void setOptions(const QList<ChoiceOption<T>> &options) { setVariantOptions(choice::erase(options)); }
    void setVariantOptions(const QList<ChoiceOption<QVariant>> &options);
    const QList<ChoiceOption<QVariant>> &options() const { return m_options; }

    template <typename T> void setOnChanged(std::type_identity_t<std::function<void(const T &)>> onChanged)
    {
        setVariantOnChanged(choice::erase<T>(std::move(onChanged)));
    }
    void setVariantOnChanged(std::function<void(const QVariant &)> onChanged);

    // The index of the chosen option; none when no option equals the value.
    std::optional<int> selectedIndex() const;

protected:
    explicit ChoiceControl(QWidget *parent);
    void init(QList<ChoiceOption<QVariant>> options, QVariant value, std::function<void(const QVariant &)> onChanged);

    // The view of one option, made afresh whenever the options change.
    virtual Pressable *makeView(int index) = 0;
    // Shows a view as chosen or not.
    virtual void markChosen(Pressable *view, bool chosen) = 0;
    // After the views were made again.
    virtual void viewsRebuilt() {}

    const std::vector<Pressable *> &views() const { return m_views; }

private:
    void rebuild();
    void wire();

    QList<ChoiceOption<QVariant>> m_options;
    QVariant m_value;
    std::function<void(const QVariant &)> m_onChanged;
    std::vector<Pressable *> m_views;
};

} // namespace velmora
