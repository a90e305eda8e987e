// The owner's settings tab and the close dialog under the program's root view, against the
// stand-in.
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/date/date_field.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/display_text.h"
#include "features/ports/presentation/tabs/close_port_modal.h"
#include "features/ports/presentation/tabs/settings_tab.h"
#include "features/ports/presentation/widgets/port_info.h"
#include "features/auth/presentation/auth_frame.h"
#include "port_tab_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace velmora;
using test::HostedApp;
using test::await;
using test::portAs;
using test::portOf;
using test::readable;
using test::ToastLog;
using standin::Fault;

namespace {

// The tab with a reload that fetches the port again and hands it over, as the port screen does.
struct Settings {
    explicit Settings(HostedApp &app, const QString &uid, std::optional<Json> changes = std::nullopt) : app(app)
    {
        Port port = portOf(app, uid);
        if (changes)
            port = portAs(port, *changes);
        // The callback has to exist before the tab it updates, so both share this holder, which is
        // filled once the tab is open. As a QPointer it turns null if the tab is destroyed.
        auto holder = std::make_shared<QPointer<SettingsTab>>();
        // The callback copies the shared pointer instead of capturing this, so the counter stays
        // valid for as long as the callback does.
        auto count = reloads;
        HostedApp *host = &app;
        tab = test::openTab<SettingsTab>(app, port, PortChanged([host, holder, uid, count]() -> QCoro::Task<void> {
            // Counts at the start of a reload, before the fetch. A test that sees the count rise
            // must still wait for the fresh record to reach the tab.
            ++*count;
            const Port fresh = co_await PortsApi(host->services->api()).get(uid);
            // The tab may have gone while the request was under way, so the pointer is checked
            // after the co_await, not before it.
            if (*holder)
                (*holder)->setPort(fresh);
        }));
        *holder = tab;
    }
    HostedApp &app;
    // Its initializer runs before the constructor body, which copies this pointer into the
    // callback.
    std::shared_ptr<int> reloads = std::make_shared<int>(0);
    // Not owned here: Settings has no destructor that deletes it. It is set in the constructor
    // body.
    SettingsTab *tab;
};

// Typed key by key, as a keyboard or an input method sends it.
void typeInto(AppTextField *field, const QString &text)
{
    // Works for single-line and multi-line fields alike. The cast gives both branches of the
    // conditional a common type.
    QWidget *input = field->lineEdit() ? static_cast<QWidget *>(field->lineEdit()) : field->textEdit();
    // With the old text selected, the first key replaces it, so the field ends up holding just the
    // typed text.
    if (field->lineEdit())
        field->lineEdit()->selectAll();
    else
        field->textEdit()->selectAll();
    // An empty text sends no characters in the loop below, so Backspace is what removes the
    // selected text.
    if (text.isEmpty())
        QTest::keyClick(input, Qt::Key_Backspace);
    // Each UTF-16 unit goes out as its own key event carrying the text itself, which lets Arabic
    // and Japanese through without a matching key code. The field's own input handling, such as
    // read-only, therefore applies.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Parses the stored body of the latest matching request, or gives a null Json if there was none.
Json lastBody(HostedApp &app, const std::string &method, const std::string &path)
{
    const auto request = app.server->lastRequest(method, path);
    return request ? Json::parse((*request)["body"].get<std::string>()) : Json();
}

// Flattens each line to "title|subtitle|amount" in list order, so one comparison covers texts,
// order and count.
QStringList linesOf(const QList<_AmountLine *> &lines)
{
    QStringList out;
    for (const _AmountLine *line : lines)
        out << readable(line->title() + u'|' + line->subtitle() + u'|' + line->amount());
    return out;
}

// The dialog does not appear at once, so the window is polled for up to 10 seconds. The result is
// null when the wait runs out, and callers must check it before use.
_ClosePlanModal *openCloseDialog(SettingsTab *tab)
{
    tab->closeButton()->activate();
    _ClosePlanModal *modal = nullptr;
    // The search starts at the window because the dialog is not looked for inside the tab. The
    // assignment in the condition keeps the pointer that ended the wait.
    QTest::qWaitFor([&] { return (modal = tab->window()->findChild<_ClosePlanModal *>()) != nullptr; }, 10000);
    return modal;
}

} // namespace

// Lets Json be a test data column, as paymentHint needs. The macro has to stand at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(velmora::Json)

class TestSettingsTab : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void plainAmounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("plain");
        QTest::newRow("whole cents go") << "1500.00" << "1500";
        QTest::newRow("cents stay") << "1500.50" << "1500.50";
        // A lone ".0" is not whole cents in the expected form, so nothing is cut. The next row
        // shows that ".00" needs a digit before it to be dropped.
        QTest::newRow("one decimal stays") << "1500.0" << "1500.0";
        QTest::newRow("no digits before the point") << ".00" << ".00";
        QTest::newRow("a whole number") << "1500" << "1500";
    }
    void plainAmounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, plain);
        QCOMPARE(plainAmount(amount), plain);
        // A missing amount gives an empty text rather than a zero.
        QCOMPARE(plainAmount(std::nullopt), QString());
    }

    void formOfTheKioskPort()
    {
        HostedApp app;
        app.signIn();
        Settings s(app, "W4PT7N");
        QCOMPARE(s.tab->nameField()->text(), QStringLiteral("Marina ticket kiosks"));
        // The field groups digits with spaces, so these are removed before comparing.
        QCOMPARE(s.tab->priceField()->text().remove(u' '), QStringLiteral("12000"));
        QCOMPARE(s.tab->rolesField()->text(), QStringLiteral("UX writer, Embedded engineer"));
        QVERIFY(s.tab->dateField()->date());
        // Loading must not count as editing: the values read back from the fields have to match
        // the record even though the price is shown regrouped.
        QVERIFY(!s.tab->_dirty());
        QVERIFY(!s.tab->saveBar());
        // An open port offers three statuses; the closed one in closedPortIsReadOnly shows four.
        QCOMPARE(s.tab->statusChips()->chips().size(), 3);
        // The pending payment's note, and every payment with its badge, newest first.
        QCOMPARE(readable(s.tab->paymentHintText()->text()), QStringLiteral("4 000 USD of 12 000 USD"));
        QStringList notes;
        for (const PortNote *note : s.tab->paymentCard()->findChildren<PortNote *>())
            for (const DisplayText *t : note->findChildren<DisplayText *>())
                notes << readable(t->text());
        QCOMPARE(notes, QStringList{"Payment of 8 000 USD started 2 hours ago, waiting for confirmation from the payment system."});
        QStringList badges;
        // Pairs label and tone, so a right word in the wrong colour fails too.
        for (const StatusBadge *b : s.tab->paymentCard()->findChildren<StatusBadge *>())
            badges << b->label() + u'/' + enumText(b->tone());
        QCOMPARE(badges, QStringList({"Pending/BadgeTone.warning", "Cancelled/BadgeTone.neutral", "Paid/BadgeTone.success"}));
        // The amount due is price minus confirmed money: 12 000 - 4 000 = 8 000. The pending 8 000
        // is not subtracted, so the button is still offered beside it.
        QCOMPARE(readable(s.tab->payButton()->label()), QStringLiteral("Pay 8 000 USD"));
        // Index 2 is the third line, the one whose badge reads Paid above, so it carries the
        // payment date.
        QVERIFY(s.tab->paymentLines().value(2)->subtitle().contains(QStringLiteral(", paid ")));
        QVERIFY(s.tab->closeButton());
        QVERIFY(s.tab->deleteButton());
    }

    void savedPriceWithCents()
    {
        HostedApp app;
        app.signIn();
        // The state is changed before the tab opens, so the tab loads this price as the saved one.
        // Port 130 is the record behind W4PT7N.
        app.server->withState([](standin::State &st) { (*st.port(130))["budget"] = "12000.50"; });
        Settings s(app, "W4PT7N");
        QCOMPARE(s.tab->priceField()->text().remove(u' '), QStringLiteral("12000.50"));
        QVERIFY(!s.tab->_dirty());
        typeInto(s.tab->nameField(), "Marina kiosks");
        QVERIFY(s.tab->saveBar());
        s.tab->saveButton()->activate();
        QTRY_COMPARE(*s.reloads, 1);
        const Json body = lastBody(app, "PATCH", "/ports/W4PT7N/");
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"name":"Marina kiosks","deadline":"%1","desc":"Self-service ticket kiosks for three marinas, with card payments and receipts.","status":"risk","budget":"12000.50","roles":["UX writer","Embedded engineer"],"visibility":"link"})")
                     .arg(*portOf(app, "W4PT7N").deadline()));
        // The reloaded record equals the form: no save bar, no change.
        QTRY_VERIFY(!s.tab->saveBar());
        QCOMPARE(s.tab->port().name(), QStringLiteral("Marina kiosks"));
    }

    void emptiedPriceGoesAsNullWithItsError()
    {
        HostedApp app;
        app.signIn();
        ToastLog toasts;
        Settings s(app, "W4PT7N");
        app.server->addFault({"PATCH", "/ports/W4PT7N/", 400, R"({"budget": ["A port that holds paid money keeps its price."]})"});
        typeInto(s.tab->priceField(), "");
        QCOMPARE(s.tab->_budgetValue(), QString());
        s.tab->saveButton()->activate();
        QTRY_VERIFY(!s.tab->isSaving());
        QTRY_COMPARE(toasts.messages, QStringList{"A port that holds paid money keeps its price."});
        // An emptied price travels as JSON null, not as an empty string.
        QVERIFY(lastBody(app, "PATCH", "/ports/W4PT7N/")["budget"].is_null());
        QCOMPARE(s.tab->formField("budget")->error(), std::optional<QString>("A port that holds paid money keeps its price."));
        // What was typed stays; nothing reloads.
        QCOMPARE(s.tab->priceField()->text(), QString());
        QVERIFY(s.tab->saveBar());
        QCOMPARE(*s.reloads, 0);
        // After a failure the button has its action back and no spinner, so the owner can correct
        // the price and save again.
        QVERIFY(s.tab->saveButton()->hasAction() && !s.tab->saveButton()->isLoading());
    }

    void roles_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("roles");
        // Splitting gives " Designer ", " " and " QA ". Trimming empties the middle piece, which
        // is dropped, leaving two roles.
        QTest::newRow("blanks and empty pieces") << " Designer , , QA " << QStringList{"Designer", "QA"};
        QTest::newRow("Arabic comma") << "مصمم، مختبر" << QStringList{"مصمم", "مختبر"};
        QTest::newRow("full-width and ideographic commas") << "デザイナー、テスター，QA" << QStringList{"デザイナー", "テスター", "QA"};
        // Pieces that are all blank leave an empty list, not a list holding an empty role.
        QTest::newRow("nothing") << " , " << QStringList{};
    }
    void roles()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, roles);
        HostedApp app;
        app.signIn();
        Settings s(app, "W4PT7N");
        typeInto(s.tab->rolesField(), typed);
        QCOMPARE(s.tab->_roleList(), roles);
    }

    void whatCountsAsAChange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dirty");
        // Blanks around the name are ignored in the comparison, while the next row shows that a
        // trailing blank in the description is a change.
        QTest::newRow("name with blanks around") << "name" << "  Marina ticket kiosks " << false;
        QTest::newRow("description with a blank after") << "desc"
                                                         << "Self-service ticket kiosks for three marinas, with card payments and receipts. "
                                                         << true;
        // Roles are compared as an ordered list, so the same two names swapped count as a change.
        // Different spacing around the comma does not, since it parses to the same list.
        QTest::newRow("roles reordered") << "roles" << "Embedded engineer, UX writer" << true;
        QTest::newRow("roles with other blanks") << "roles" << "UX writer ,Embedded engineer" << false;
        QTest::newRow("price regrouped") << "price" << "12000" << false;
    }
    void whatCountsAsAChange()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, dirty);
        HostedApp app;
        app.signIn();
        Settings s(app, "W4PT7N");
        // Any field name other than the first three falls through to the price field.
        AppTextField *input = field == "name" ? s.tab->nameField()
                              : field == "desc" ? s.tab->descField()
                              : field == "roles" ? s.tab->rolesField()
                                                 : s.tab->priceField();
        typeInto(input, typed);
        QCOMPARE(s.tab->_dirty(), dirty);
        // The save bar exists exactly when the form is dirty, so both are checked against the same
        // flag.
        QCOMPARE(s.tab->saveBar() != nullptr, dirty);
    }

    void paymentHint_data()
    {
        QTest::addColumn<Json>("record");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("hint");
        // Each record is a set of changes laid over W4PT7N, which has 4 000 of 12 000 USD paid.
        // What a row leaves out keeps those values.
        QTest::newRow("verified") << Json{{"payment_verified", true}, {"paid_amount", "12000.00"}} << ""
                                  << "12 000 USD paid. The post shows Payment verified.";
        QTest::newRow("closed, nothing paid") << Json{{"status", "done"}, {"paid_amount", nullptr}} << ""
                                              << "Nothing was paid for this port.";
        QTest::newRow("closed with money paid") << Json{{"status", "done"}} << "" << "4 000 USD of 12 000 USD";
        QTest::newRow("open without a price") << Json{{"budget", nullptr}, {"paid_amount", nullptr}} << ""
                                              << "Set a price first, then pay it to get Payment verified.";
        // An unsaved price takes precedence over the part-paid hint that the same record gives in
        // the last row.
        QTest::newRow("a price not saved yet") << Json::object() << "13000" << "Save the new price before paying.";
        // A paid amount of "0.00" is treated as nothing paid, so the hint asks for the full price
        // instead of showing "0 USD of 12 000 USD".
        QTest::newRow("nothing paid yet") << Json{{"paid_amount", "0.00"}} << ""
                                          << "Pay 12 000 USD to get Payment verified on the post.";
        QTest::newRow("part paid") << Json::object() << "" << "4 000 USD of 12 000 USD";
    }
    void paymentHint()
    {
        QFETCH(Json, record);
        QFETCH(QString, price);
        QFETCH(QString, hint);
        HostedApp app;
        app.signIn();
        Settings s(app, "W4PT7N", record);
        // An empty price column means the field is left alone; typing it would clear the price and
        // make the form dirty.
        if (!price.isEmpty())
            typeInto(s.tab->priceField(), price);
        QCOMPARE(readable(s.tab->paymentHintText()->text()), hint);
    }

    void unsavedPriceHoldsPayUntilDiscarded()
    {
        HostedApp app;
        app.signIn();
        // A price of 1500 with 500 paid leaves 1 000 to pay, which is the amount on the button.
        app.server->withState([](standin::State &st) {
            (*st.port(130))["budget"] = "1500.00";
            (*st.port(130))["paid_amount"] = "500.00";
        });
        Settings s(app, "W4PT7N");
        QCOMPARE(readable(s.tab->payButton()->label()), QStringLiteral("Pay 1 000 USD"));
        QVERIFY(s.tab->payButton()->hasAction());
        typeInto(s.tab->priceField(), "1800");
        // The button stays in place but loses its action while the typed price differs from the
        // saved one, so a payment cannot start from it at a price the service does not know.
        QVERIFY(!s.tab->payButton()->hasAction());
        QCOMPARE(readable(s.tab->paymentHintText()->text()), QStringLiteral("Save the new price before paying."));
        // Discarding puts the saved price back in the field, and the hint and the pay action
        // follow from that without a reload.
        s.tab->discardButton()->activate();
        QCOMPARE(s.tab->priceField()->text().remove(u' '), QStringLiteral("1500"));
        QVERIFY(s.tab->payButton()->hasAction());
        QVERIFY(!s.tab->saveBar());
        QCOMPARE(readable(s.tab->paymentHintText()->text()), QStringLiteral("500 USD of 1 500 USD"));
    }

    void payingTwiceSendsOnePayment()
    {
        HostedApp app;
        app.signIn();
        Settings s(app, "W4PT7N");
        Fault slow{"POST", "/ports/payments/"};
        // Holding back the answer for 300 ms keeps the first payment under way while the second
        // call is made.
        slow.headDelay = std::chrono::milliseconds(300);
        app.server->addFault(slow);
        s.tab->payButton()->activate();
        QVERIFY(s.tab->isPaying());
        QCOMPARE(readable(s.tab->payButton()->label()), QStringLiteral("Starting…"));
        // Calling _pay directly bypasses the button, so this tests the guard inside the method and
        // not just the button's state.
        runDetached("test", s.tab->_pay()); // a second click, as a shortcut would send it
        QTRY_VERIFY(!s.tab->isPaying());
        // Three payments were listed before, so four means the list was loaded again with the new
        // one.
        QTRY_COMPARE(s.tab->payments().size(), 4);
        QCOMPARE(app.server->requestCount("POST", "/ports/payments/"), size_t(1));
        // The body names the port and carries no amount.
        QCOMPARE(QString::fromStdString(lastBody(app, "POST", "/ports/payments/").dump()), QStringLiteral(R"({"port":130})"));
    }

    // The payment system confirms the pending payment: the price is paid in full.
    void confirmedPaymentVerifiesThePost()
    {
        HostedApp app;
        app.signIn();
        Settings s(app, "W4PT7N");
        QVERIFY(s.tab->payButton());
        // Waits for the confirmation before anything is fetched again; otherwise the tab could be
        // given the old record.
        await(app.services->api().post(QStringLiteral("/ports/payments/9403/confirm/")));
        // The port record and the payment list are refreshed separately: the hint depends on the
        // first, the status of the line on the second.
        s.tab->setPort(portOf(app, "W4PT7N"));
        runDetached("test", s.tab->_loadPayments());
        QTRY_COMPARE(s.tab->payments().value(0).status(), QStringLiteral("paid"));
        QCOMPARE(readable(s.tab->paymentHintText()->text()), QStringLiteral("12 000 USD paid. The post shows Payment verified."));
        // 4 000 + 8 000 reaches the price of 12 000, so nothing is left to pay and the button is
        // gone.
        QVERIFY(!s.tab->payButton());
        QCOMPARE(s.tab->formField("budget")->help(), std::optional<QString>("Payment verified"));
    }

    void closedPortIsReadOnly()
    {
        HostedApp app;
        app.signIn();
        Settings s(app, "H3MV9C");
        // Transfers arrive after the tab opens, so the test waits for both before reading their
        // lines.
        QTRY_COMPARE(s.tab->transfers().size(), 2);
        QCOMPARE(s.tab->statusChips()->chips().size(), 4);
        QVERIFY(!s.tab->statusChips()->isEnabled());
        QVERIFY(s.tab->nameField()->options().readOnly);
        // Sends real key events to the field, which has to refuse them and keep the old name.
        typeInto(s.tab->nameField(), "Renamed");
        QCOMPARE(s.tab->nameField()->text(), QStringLiteral("Orchard landing page"));
        QVERIFY(!s.tab->saveBar());
        QVERIFY(!s.tab->payButton());
        QVERIFY(!s.tab->closeButton());
        QVERIFY(s.tab->deleteButton());
        // The amount on the right is what was received: 1 500 - 75 = 1 425, and 300.50 with no fee
        // stays 300.50.
        QCOMPARE(linesOf(s.tab->transferLines()),
                 QStringList({"jpark|Agreed amount · 1 500 USD, fee 75 USD|1 425 USD",
                              "Dilnoza Karimova|Unspent price · 300.50 USD, fee 0 USD|300.50 USD"}));
        for (SelectTile *tile : s.tab->visibilityPicker()->tiles())
            QVERIFY(!tile->isTileEnabled());
        // A direct call gets past the missing save bar, so _save itself must refuse to send
        // anything for a closed port.
        runDetached("test", s.tab->_save());
        QApplication::processEvents();
        QCOMPARE(app.server->requestCount("PATCH", "/ports/H3MV9C/"), size_t(0));
    }

    void portClosingWhileShownLoadsTransfers()
    {
        HostedApp app;
        app.signIn();
        Settings s(app, "H3MV9C", Json{{"status", "review"}});
        // An open port does not ask for transfers, which makes the ones below the result of the
        // change of status.
        QCOMPARE(app.server->requestCount("GET", "/ports/transfers/"), size_t(0));
        s.tab->setPort(portOf(app, "H3MV9C"));
        QTRY_COMPARE(s.tab->transfers().size(), 2);
        QVERIFY(!s.tab->closeButton());
        QVERIFY(!s.tab->nameField()->lineEdit()->isEnabled() || s.tab->nameField()->lineEdit()->isReadOnly());
    }

    void closeDialog_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("nothing");
        QTest::addColumn<QString>("paid");
        QTest::newRow("the service's plan") << ""
            << QStringList({"Tom Mercer|Firmware lead · agreed 3 000 USD, fee 300 USD|2 700 USD",
                            "Aiko Sato|Kiosk UI developer · agreed 2 500 USD, fee 250 USD|2 250 USD",
                            "Omar Haddad|Payments engineer · agreed 2 000 USD, fee 200 USD|1 800 USD"})
            << "" << "Paid 4 000 USD, Velmora fee 10% = 750 USD";
        // A zero fee total drops the fee part of the paid line. The username stands in for a
        // missing full name and "Member" for an empty title. The refund becomes a last line for
        // the owner: 3 000 + 1 000 = 4 000 paid.
        QTest::newRow("no fee: the plain paid line")
            << R"({"currency": "USD", "paid": "4000.00", "fee_total": "0.00", "fee_percent": 0, "refund": "1000.00",
                  "payouts": [{"user": {"username": "tmercer"}, "title": "", "amount": "3000", "fee": "0", "net": "3000"}]})"
            << QStringList({"tmercer|Member · agreed 3 000 USD, fee 0 USD|3 000 USD", "You|Unspent part of the price|1 000 USD"})
            << "" << "Paid 4 000 USD";
        // The plan may lack fee_percent altogether; with a zero fee it is not needed.
        QTest::newRow("refund only") << R"({"currency": "USD", "paid": "4000.00", "fee_total": "0", "refund": "4000.00", "payouts": []})"
                                     << QStringList({"You|Unspent part of the price|4 000 USD"}) << "" << "Paid 4 000 USD";
        // With no payouts and a zero refund there are no lines, and the explanatory text takes
        // their place.
        QTest::newRow("nothing paid") << R"({"currency": "USD", "paid": "0.00", "fee_total": "0.00", "refund": "0.00", "payouts": []})"
                                      << QStringList{} << "Nothing was paid for this port, it is only marked Completed."
                                      << "Paid 0 USD";
        // 12.7 is shown as 12, cut and not rounded to 13. A null user leaves the title empty, an
        // unreadable net leaves the amount empty, and a null refund adds no line.
        QTest::newRow("a fractional fee percent is cut")
            << R"({"currency": "EUR", "paid": "3000", "fee_total": "381.00", "fee_percent": 12.7, "refund": null,
                  "payouts": [{"user": null, "title": "QA", "amount": "3000", "fee": "381", "net": "bad"}]})"
            << QStringList({"|QA · agreed 3 000 EUR, fee 381 EUR|"}) << "" << "Paid 3 000 EUR, Velmora fee 12% = 381 EUR";
    }
    void closeDialog()
    {
        QFETCH(QString, plan);
        QFETCH(QStringList, lines);
        QFETCH(QString, nothing);
        QFETCH(QString, paid);
        HostedApp app;
        app.signIn();
        Settings s(app, "W4PT7N");
        // The answer has to be set up before the dialog opens, since opening it is what requests
        // the plan.
        if (!plan.isEmpty())
            app.server->addFault({"GET", "/ports/W4PT7N/close/", 200, plan.toStdString()});
        _ClosePlanModal *modal = openCloseDialog(s.tab);
        QVERIFY(modal);
        QCOMPARE(linesOf(modal->lines()), lines);
        // The explanatory text may not exist at all; that is compared as an empty string.
        QCOMPARE(modal->nothingText() ? modal->nothingText()->text() : QString(), nothing);
        QCOMPARE(readable(modal->paidLine()->text()), paid);
        // Cancelling sends nothing and changes nothing.
        modal->cancelButton()->activate();
        QTRY_VERIFY(!s.tab->window()->findChild<_ClosePlanModal *>());
        QCOMPARE(app.server->requestCount("POST", "/ports/W4PT7N/close/"), size_t(0));
        QCOMPARE(*s.reloads, 0);
    }

    void closingOnceThenTheTabTurnsClosed()
    {
        HostedApp app;
        app.signIn();
        ToastLog toasts;
        Settings s(app, "W4PT7N");
        _ClosePlanModal *modal = openCloseDialog(s.tab);
        QVERIFY(modal);
        Fault slow{"POST", "/ports/W4PT7N/close/"};
        // The delay keeps the close under way long enough for the second click, Escape and Cancel
        // to be tried against it.
        slow.headDelay = std::chrono::milliseconds(300);
        app.server->addFault(slow);
        modal->closeButton()->activate();
        QVERIFY(modal->isClosing());
        QVERIFY(modal->closeButton()->isLoading());
        // Goes straight to _close, past the loading button, to check that the method ignores a
        // second call while the first runs.
        runDetached("test", modal->_close()); // a second click
        // Neither Escape nor Cancel drops a close on its way.
        QTest::keyClick(ModalOverlay::top(), Qt::Key_Escape);
        modal->cancelButton()->activate();
        QApplication::processEvents();
        // Still open after the events have run; the wait on the next line then ends when the
        // delayed answer arrives.
        QVERIFY(s.tab->window()->findChild<_ClosePlanModal *>());
        QTRY_VERIFY(!s.tab->window()->findChild<_ClosePlanModal *>());
        QCOMPARE(app.server->requestCount("POST", "/ports/W4PT7N/close/"), size_t(1));
        QTRY_COMPARE(*s.reloads, 1);
        // One transfer for each of the three payouts in the plan. They show up after the reload
        // has handed over the closed port, hence the wait.
        QTRY_COMPARE(s.tab->transfers().size(), 3);
        QVERIFY(s.tab->port().isClosed());
        QVERIFY(!s.tab->closeButton());
        QCOMPARE(toasts.messages.value(0), QStringLiteral("Port closed, the team was paid"));
    }

    void failedCloseAnswersFalse()
    {
        HostedApp app;
        app.signIn();
        ToastLog toasts;
        Settings s(app, "W4PT7N");
        _ClosePlanModal *modal = openCloseDialog(s.tab);
        QVERIFY(modal);
        // Added once the dialog is open and for POST alone, so the plan loads normally and just
        // the close itself fails.
        app.server->addFault({"POST", "/ports/W4PT7N/close/", 400, R"({"code": "port_closed", "detail": "This port is already closed."})"});
        modal->closeButton()->activate();
        QTRY_VERIFY(!s.tab->window()->findChild<_ClosePlanModal *>());
        QTRY_COMPARE(toasts.messages, QStringList{"This port is already closed."});
        // A failed close must not trigger a reload: the tab keeps its close button and has no
        // transfers.
        QCOMPARE(*s.reloads, 0);
        QVERIFY(s.tab->closeButton());
        QVERIFY(s.tab->transfers().isEmpty());
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a closed port") << "H3MV9C" << true << "";
        QTest::newRow("an open port holding paid money") << "W4PT7N" << false
                                                         << "A port that holds paid money has to be closed first.";
    }
    void deleting()
    {
        QFETCH(QString, uid);
        QFETCH(bool, deleted);
        QFETCH(QString, toast);
        HostedApp app;
        app.signIn();
        // Starts from another route, so that moving to the port list after a delete, or staying
        // put after a refusal, can be told apart.
        app.router().go(QStringLiteral("/settings"));
        ToastLog toasts;
        Settings s(app, uid);
        // Kept as a baseline, since what matters is the step: one up after a delete, unchanged
        // after a refusal.
        const qint64 version = app.services->portsVersion.value();
        s.tab->deleteButton()->activate();
        ConfirmDialog *dialog = nullptr;
        // The dialog opens after the click, so it is searched for repeatedly. The inner
        // parentheses mark the assignment as intended.
        QTRY_VERIFY((dialog = app.window->findChild<ConfirmDialog *>()));
        dialog->confirmButton()->activate();
        // The request goes out in both cases; it is the service that refuses, and the tab that
        // shows its reason.
        QTRY_COMPARE(app.server->requestCount("DELETE", "/ports/" + uid.toStdString() + "/"), size_t(1));
        if (deleted) {
            QTRY_COMPARE(app.router().location(), QStringLiteral("/ports"));
            QCOMPARE(app.services->portsVersion.value(), version + 1);
        } else {
            QTRY_COMPARE(toasts.messages, QStringList{toast});
            QCOMPARE(app.services->portsVersion.value(), version);
            QCOMPARE(app.router().location(), QStringLiteral("/settings"));
        }
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("open wide light") << "W4PT7N" << 1280 << false << "en" << false;
        QTest::newRow("open narrow dark") << "W4PT7N" << 420 << true << "en" << false;
        QTest::newRow("open wide dark arabic") << "W4PT7N" << 1100 << true << "ar" << false;
        QTest::newRow("closed wide light") << "H3MV9C" << 1100 << false << "en" << false;
        QTest::newRow("closed narrow light arabic") << "H3MV9C" << 420 << false << "ar" << false;
        QTest::newRow("close dialog wide light") << "W4PT7N" << 1100 << false << "en" << true;
        // The rows vary port, width, theme and language, with Arabic covering the right-to-left
        // layout.
        QTest::newRow("close dialog narrow dark arabic") << "W4PT7N" << 420 << true << "ar" << true;
    }
    void snapshots()
    {
        QFETCH(QString, uid);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(bool, dialog);
        HostedApp app(width, 900);
        app.signIn();
        app.setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app.setLanguage(language);
        Settings s(app, uid);
        // The edited name brings up the save bar so that it is in the picture. With the dialog
        // open the form is left unedited.
        if (uid == "W4PT7N" && !dialog)
            typeInto(s.tab->nameField(), "Marina ticket kiosks 2");
        if (dialog)
            QVERIFY(openCloseDialog(s.tab));
        // Without this wait the picture could be taken before the transfer lines are there.
        if (uid == "H3MV9C")
            QTRY_COMPARE(s.tab->transfers().size(), 2);
        // The row's name becomes the picture's name, for example "open wide light" gives
        // settings_tab_open_wide_light.
        const QString name = QStringLiteral("settings_tab_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        // Checks that a picture was produced; its pixels are not compared here.
        QVERIFY(!app.snapshot(name).isNull());
    }
};

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSettingsTab)
#include "test_settings_tab.moc"
