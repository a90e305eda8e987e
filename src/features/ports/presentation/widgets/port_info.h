#pragma once

#include "features/ports/data/port_models.h"
#include "core/widgets/controls/app_button.h"
#include "features/ports/presentation/widgets/port_blocks.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

class AppButton;
class SelectTile;

// A port's facts and team as three pane sections: about, the facts (price, paid for the owner,
// owner, visibility, last update) and the team with its manage or view button.
class PortInfo : public _CatalogueView {
    Q_OBJECT
public:
    PortInfo(Port port, std::function<void()> onTeam, QWidget *parent = nullptr);

    AppButton *teamButton() const { return m_teamButton; }
    // The labels of the fact rows, in order.
    QStringList factLabels() const { return m_factLabels; }

protected:
    void build(const AppLocalizations &l10n, QVBoxLayout *layout) override;

private:
    Port m_port;
    std::function<void()> m_onTeam;
    QPointer<AppButton> m_teamButton;
    QStringList m_factLabels;
};

// Three tiles for "public", "link" and "private"; a tap on any of them reports its value. A
// picker that is not enabled takes no taps.
class VisibilityPicker : public _CatalogueView {
    Q_OBJECT
public:
    VisibilityPicker(QString current, std::function<void(QString)> onChanged, bool enabled = true,
                     QWidget *parent = nullptr);

    const QList<SelectTile *> &tiles() const { return m_tiles; }

protected:
    void build(const AppLocalizations &l10n, QVBoxLayout *layout) override;

private:
    QString m_current;
    std::shared_ptr<std::function<void(QString)>> m_onChanged;
    bool m_enabled;
    QList<SelectTile *> m_tiles;
};

} // namespace velmora
