#pragma once

#include "core/widgets/paint/animation.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class DisplayText;

// Three equal segments, 5 high, 6 apart: the steps up to the current one in the accent colour.
class _StepBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int steps = 3;
    explicit _StepBar(int step, QWidget *parent = nullptr);

    int step() const { return m_step; }
    void setStep(int step);
    // How far segment i is drawn in the accent colour now, 0 to 1.
    double fill(int index) const;

    QSize sizeHint() const override { return QSize(120, 5); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step;
    std::vector<std::unique_ptr<AnimatedValue>> m_fills;
};

// What the preview shows, as typed.
struct PortPreviewData {
    QString name;        // trimmed
    QString desc;        // trimmed
    QString visibility;  // "public", "link", "private"
    QString price;       // digits without spaces; empty for none
    std::optional<QDate> due;
    QStringList roles;
};

// The new port as a card on the accent gradient: caption, name, description and the facts.
class _PortPreview : public QWidget {
    Q_OBJECT
public:
    explicit _PortPreview(QWidget *parent = nullptr);

    void setData(const PortPreviewData &data);
    QString nameText() const;
    // The texts of the facts, in order.
    QStringList facts() const { return m_facts; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _rebuild();

    PortPreviewData m_data;
    QVBoxLayout *m_layout;
    DisplayText *m_name = nullptr;
    QStringList m_facts;
};

} // namespace velmora
