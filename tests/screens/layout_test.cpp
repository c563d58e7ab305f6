// The owner's screens at the window sizes a back office uses, on the demo data: rows of cards share
// one grid, centred content keeps its footer centred, the floating add button covers no card's
// buttons, the sales trend is not squashed flat on a wide screen, and no analytics figure is cut
// short.

#include "demo_owner.h"

#include <QTest>

namespace {

// The item's bounding box mapped into scene coordinates, so items with different parents can be
// compared edge to edge.
QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(item->boundingRect());
}

// Whether a is b's left and right edge within half a pixel.
bool sameColumn(const QRectF& a, const QRectF& b)
{
    // Tops and bottoms are ignored. For example, a from 10.2 to 200.4 and b from 10 to 200 differ
    // by 0.2 and 0.4 and share a column, while a card one pixel narrower does not.
    return qAbs(a.left() - b.left()) <= 0.5 && qAbs(a.right() - b.right()) <= 0.5;
}

// Formats a rectangle for failure messages, for example "(16, 80 300x120)".
QString describe(const QRectF& rect)
{
    return QStringLiteral("(%1, %2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Adds the "size" column with three rows named like "1024x700". Every data function here calls it,
// so each layout check runs at a narrow, a middle and a full-HD window.
void addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    for (const QSize size : {QSize(1024, 700), QSize(1400, 900), QSize(1920, 1080)})
        QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

} // namespace

// Each test builds its own ModuleHarness at the row's size, so no window or sign-in carries over
// from one row to the next.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entryFooterIsCentred_data();
    void entryFooterIsCentred();
    void dashboardCardsShareTheGridColumns_data();
    void dashboardCardsShareTheGridColumns();
    void addButtonCoversNoCardButton_data();
    void addButtonCoversNoCardButton();
    void salesTrendIsNotSquashed_data();
    void salesTrendIsNotSquashed();
    void analyticsFiguresShowInFull_data();
    void analyticsFiguresShowInFull();

private:
    // The analytics screen of the demo's Ikeja store, its figures arrived.
    static bool showIkejaAnalytics(ModuleHarness& harness);
};

// Loaded once, before every test and row below.
void LayoutTest::initTestCase()
{
    QVERIFY2(loadDemoData(), "the demo data could not be loaded");
}

void LayoutTest::entryFooterIsCentred_data()
{
    addWindowSizes();
}

// Starts the module without signing in and checks the entry screen's footer lines against the
// centre of its continue button.
void LayoutTest::entryFooterIsCentred()
{
    QFETCH(QSize, size);
    ModuleHarness harness(size);
    QVERIFY(harness.start());
    // The button appearing shows that the entry screen has loaded. Only then can requireItem be
    // used for it and the footer.
    QTRY_VERIFY(harness.findItem(QStringLiteral("continueButton")));
    QQuickItem* content = harness.requireItem(QStringLiteral("continueButton"));
    QQuickItem* footer = harness.requireItem(QStringLiteral("entryFooter"));
    // The footer's lines have no meaningful centre until it has been laid out with a width.
    QTRY_VERIFY(footer->width() > 0);
    const QList<QQuickItem*> lines = footer->childItems();
    // The footer must hold exactly two lines: one more or one fewer fails here, before the
    // centring is judged.
    QCOMPARE(lines.size(), 2);
    for (const QQuickItem* line : lines) {
        // For example, a line centred at x 513 under a button centred at 512 is 1 px off and
        // passes; 1.5 px fails.
        const qreal offset = sceneRect(line).center().x() - sceneRect(content).center().x();
        QVERIFY2(qAbs(offset) <= 1, qPrintable(QStringLiteral("a footer line sits %1 px off the centre").arg(offset)));
    }
}

void LayoutTest::dashboardCardsShareTheGridColumns_data()
{
    addWindowSizes();
}

// Each pair names an upper and a lower item of the dashboard grid, and the lower one must have the
// same left and right edges as the upper one.
void LayoutTest::dashboardCardsShareTheGridColumns()
{
    QFETCH(QSize, size);
    ModuleHarness harness(size);
    QVERIFY(showAsDemoOwner(harness, QStringLiteral("MerchantDashboard"), QStringLiteral("{storeId: 'store-hq'}")));
    // Left column: the stores figure above the staff figure; right: products above the first tile.
    const QList<QPair<QString, QString>> columns{{"storesFigure", "staffFigure"},
                                                 {"productsFigure", "createStoreTile"},
                                                 {"staffFigure", "productsTile"},
                                                 {"createStoreTile", "addStaffTile"}};
    // The four pairs chain down both columns (stores, staff, products tile; products, create tile,
    // add staff tile), so one misaligned card breaks a pair.
    for (const auto& [upper, lower] : columns) {
        QQuickItem* top = harness.requireItem(upper);
        QQuickItem* bottom = harness.requireItem(lower);
        // Retried because the grid can still be resizing right after the screen shows.
        QTRY_VERIFY2(sameColumn(sceneRect(top), sceneRect(bottom)),
                     qPrintable(QStringLiteral("%1 %2 above %3 %4")
                                    .arg(upper, describe(sceneRect(top)), lower, describe(sceneRect(bottom)))));
    }
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

void LayoutTest::addButtonCoversNoCardButton_data()
{
    addWindowSizes();
}

// Checks, with the list at its start and at its end, that the floating add button overlaps neither
// action button on any product card in view.
void LayoutTest::addButtonCoversNoCardButton()
{
    QFETCH(QSize, size);
    ModuleHarness harness(size);
    QVERIFY(showAsDemoOwner(harness, QStringLiteral("StoreProductsScreen"), QStringLiteral("{storeId: 'store-hq'}")));
    QObject* lists = harness.findObject(QStringLiteral("listState"));
    QVERIFY(lists);
    // Products must have arrived and the list must hold more than five of them, so the list can
    // scroll and the two positions show different cards.
    QTRY_VERIFY(lists->property("productsLoaded").toBool());
    QQuickItem* list = harness.requireItem(QStringLiteral("productList"));
    QTRY_VERIFY(list->property("count").toInt() > 5);
    // Measured once, before scrolling: the button is treated as staying put while the list moves
    // under it.
    const QRectF addButton = sceneRect(harness.requireItem(QStringLiteral("addProductButton")));

    // At rest and scrolled to the end: whatever card lies by the button.
    for (const char* position : {"positionViewAtBeginning", "positionViewAtEnd"}) {
        // Calls the ListView method by its name, so both positions share one loop.
        QMetaObject::invokeMethod(list, position); // lays the list out at once
        const QRectF shown = sceneRect(list);
        int cards = 0;
        // The content item also holds delegates outside the view and items that are not cards; the
        // next line filters them out.
        for (QQuickItem* card : list->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (!card->objectName().startsWith(QLatin1String("productCard_")) || !shown.intersects(sceneRect(card)))
                continue;
            ++cards;
            for (const QString& name : {QStringLiteral("editProductButton"), QStringLiteral("deleteProductButton")}) {
                const QQuickItem* action = ModuleHarness::findIn(card, name);
                QVERIFY2(action, qPrintable(name));
                // Clipped to the list's visible area, so part of a button hidden past the list's
                // edge does not count as covered.
                const QRectF button = sceneRect(action).intersected(shown);
                QVERIFY2(!button.intersects(addButton),
                         qPrintable(QStringLiteral("the add button %1 covers %2 of %3 %4")
                                        .arg(describe(addButton), name, card->objectName(), describe(button))));
            }
        }
        // Without a card in view the inner checks would pass vacuously, so at least one card must
        // be checked at each position.
        QVERIFY2(cards > 0, position);
    }
}

void LayoutTest::salesTrendIsNotSquashed_data()
{
    addWindowSizes();
}

// Returns false when the screen does not show or has no analyticsState; otherwise it selects the
// Ikeja store and waits, up to qWaitFor's default timeout, for its figures to arrive.
bool LayoutTest::showIkejaAnalytics(ModuleHarness& harness)
{
    if (!showAsDemoOwner(harness, QStringLiteral("StoreAnalyticsScreen"), QStringLiteral("{ownerId: 'demo-owner'}")))
        return false;
    QObject* analytics = harness.findObject(QStringLiteral("analyticsState"));
    if (!analytics)
        return false;
    // Invoked by name with a QString argument, as QML would call it.
    QMetaObject::invokeMethod(analytics, "selectStore", Q_ARG(QString, QStringLiteral("store-ikeja")));
    // A loaded store whose total still reads as zero naira counts as not arrived yet, since the
    // checks below need real figures.
    return QTest::qWaitFor([&] {
        return analytics->property("storeLoaded").toBool() &&
               analytics->property("totalSales").toString() != QStringLiteral("₦0.00");
    });
}

// Runs on the Ikeja store's analytics at each window size.
void LayoutTest::salesTrendIsNotSquashed()
{
    QFETCH(QSize, size);
    ModuleHarness harness(size);
    QVERIFY(showIkejaAnalytics(harness));
    QQuickItem* chart = harness.requireItem(QStringLiteral("salesTrendChart"));
    QQuickItem* view = harness.requireItem(QStringLiteral("storeView"));
    QTRY_VERIFY(chart->isVisible());

    // At least a quarter as high as wide (a 250 px strip across a wide window is a flat line),
    // with the button beneath it in view without scrolling.
    QQuickItem* button = harness.requireItem(QStringLiteral("trackPaymentsButton"));
    // For example, a chart 1600 px wide must be at least 400 px high, so a 250 px strip fails. The
    // payments button must also lie wholly inside storeView.
    QTRY_VERIFY2(sceneRect(chart).height() >= sceneRect(chart).width() / 4 &&
                     sceneRect(view).contains(sceneRect(button)),
                 qPrintable("chart " + describe(sceneRect(chart)) + ", button " + describe(sceneRect(button)) + " in " +
                            describe(sceneRect(view))));
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

void LayoutTest::analyticsFiguresShowInFull_data()
{
    addWindowSizes();
}

void LayoutTest::analyticsFiguresShowInFull()
{
    QFETCH(QSize, size);
    ModuleHarness harness(size);
    QVERIFY(showIkejaAnalytics(harness));
    // Three cards with two texts each; the text items are named by joining the card and the part,
    // as in totalSalesValue or staffLabel.
    for (const QString card : {"storeCard", "totalSalesCard", "staffCard"}) {
        const QQuickItem* box = harness.requireItem(card);
        for (const QString part : {"Value", "Label"}) {
            QQuickItem* text = harness.requireItem(card + part);
            const QString shown = text->property("text").toString();
            // An empty text would pass the width and containment checks trivially, so it fails
            // here first.
            QVERIFY2(!shown.isEmpty(), qPrintable(card + part));
            // Neither elided nor running out of its own box or its card's.
            QTRY_VERIFY2(!text->property("truncated").toBool() &&
                             text->property("contentWidth").toReal() <= text->width() + 0.5 &&
                             sceneRect(box).contains(sceneRect(text)),
                         qPrintable(QStringLiteral("%1 \"%2\" %3 (text %4 wide) in %5")
                                        .arg(card + part, shown, describe(sceneRect(text)))
                                        .arg(text->property("contentWidth").toReal())
                                        .arg(describe(sceneRect(box)))));
        }
    }
    // Any QML warning raised while laying out the screen fails the row.
    QCOMPARE(harness.qmlWarnings(), QStringList());
}

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
