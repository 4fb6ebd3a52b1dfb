// SPDX-License-Identifier: MIT
// Graph panels on a real main window over fakes: layout, slot compaction when a kind is hidden,
// the View handlers, the right-button burst, pause by a left click, icons and freeing.
#include <QtTest>

#include "core/graph_template.h"
#include "support/fixtures.h"

namespace {

struct SlotPointers {
  QPointer<ShapeControl> frame;
  QPointer<ImageControl> image;
  QPointer<QLabel> label;
};

SlotPointers PointersOf(TMainForm& form, int slot) {
  return {form.Panels[slot].Frame, form.Panels[slot].Graph, form.Panels[slot].Caption};
}

QImage Picture(TMainForm& form, int slot) {
  return form.Panels[slot].Graph->canvas().Image().copy();
}

// Columns 41..378 now hold what columns 42..379 held: one advance, history kept.
bool ShiftedByOne(const QImage& before, const QImage& after) {
  return after.copy(41, 0, 338, 120) == before.copy(42, 0, 338, 120);
}

// Builds some history: a few ticks with changing memory.
void Ticks(MainFormFixture& fixture, int count) {
  for (int i = 0; i < count; ++i) {
    fixture.memory.Set(1023, 100 + 37 * i % 900, 2462, 1875 - 13 * i);
    fixture.form().TimerScrollTimer();
  }
}

}  // namespace

class TestPanels : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void layoutOfThreePanels();
  void hidingTheMiddlePanelMovesTheOnesBelow();
  void hidingTheBottomPanelWipesNothing();
  void hiddenKindComesBackAtTheBottom();
  void lastPanelCannotBeHidden();
  void noPanelsThenOne();
  void rightPressBurstsEveryGraph();
  void leftClickPausesAndResumesBothTimers();
  void recordStateIconsOnEverySlot_data();
  void recordStateIconsOnEverySlot();
  void destroyFreesEveryPanel();
  void captionsStayInsideTheirFrames_data();
  void captionsStayInsideTheirFrames();
};

void TestPanels::layoutOfThreePanels() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QCOMPARE(form.height(), 524);
  QCOMPARE(form.LastSlot, 2);
  QCOMPARE(form.NextPanelTop, 530);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Slot, 0);
  QCOMPARE(form.Kinds[MemoryKind::PageFile].Slot, 1);
  QCOMPARE(form.Kinds[MemoryKind::Virtual].Slot, 2);
  const int lefts[3] = {form.Kinds[MemoryKind::Physical].CaptionLeft,
                        form.Kinds[MemoryKind::PageFile].CaptionLeft,
                        form.Kinds[MemoryKind::Virtual].CaptionLeft};
  for (int slot = 0; slot < 3; ++slot) {
    const int top = 50 + 160 * slot;
    ShapeControl* frame = form.Panels[slot].Frame;
    QCOMPARE(frame->geometry(), QRect(11, top, 421, 140));
    QCOMPARE(frame->BrushColor(), QColor(Qt::white));
    QCOMPARE(frame->PenColor(), QColor(Qt::black));
    ImageControl* image = form.Panels[slot].Graph;
    QCOMPARE(image->geometry(), QRect(21, top + 10, 401, 120));
    QVERIFY(image->isVisibleTo(&form) && frame->isVisibleTo(&form));
    const Canvas& canvas = image->canvas();
    QCOMPARE(canvas.BrushColor(), kGraphBackground);
    QVERIFY(canvas.Font().bold());
    // The idle icon at (383, 2), over the plain margin.
    QCOMPARE(QRgb(canvas.Image().pixel(393, 13)), form.ImageListRec[0].pixel(10, 11));
    QLabel* label = form.Panels[slot].Caption;
    QCOMPARE(label->pos(), QPoint(lefts[slot], top - 15));
    QVERIFY(label->font().bold());
    QCOMPARE(label->palette().color(QPalette::Window), QColor(80, 101, 151));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(192, 192, 192));
    QVERIFY(label->autoFillBackground());
    // The time strip carries the creation time in navy.
    const Canvas* strip = form.Panels[slot].TimeStrip.get();
    QCOMPARE(strip->Width(), 80);
    QCOMPARE(strip->Height(), 20);
    int inked = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 80; ++x) inked += strip->Pixel(x, y) == RgbToTColor(0, 0, 128);
    }
    QVERIFY(inked > 20);
  }
  QCOMPARE(form.Panels[0].Caption->text(), form.CaptionText(MemoryKind::Physical));
}

void TestPanels::hidingTheMiddlePanelMovesTheOnesBelow() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  Ticks(fixture, 30);
  const QImage phys = Picture(form, 0);
  const QImage virtualBefore = Picture(form, 2);
  const QImage slot1Before = Picture(form, 1);
  const SlotPointers bottom = PointersOf(form, 2);
  Canvas* const slot1Strip = form.Panels[1].TimeStrip.get();
  const int virtualStripColumn = form.Kinds[MemoryKind::Virtual].StripColumn;
  const int readsBefore = fixture.memory.reads;

  form.PageFileClick();

  QVERIFY(!form.PageFile->isChecked());
  QCOMPARE(form.Kinds[MemoryKind::PageFile].Slot, -1);
  QVERIFY(!form.Kinds[MemoryKind::PageFile].Shown);
  QCOMPARE(form.Kinds[MemoryKind::Virtual].Slot, 1);
  QCOMPARE(form.Kinds[MemoryKind::Physical].Slot, 0);
  QCOMPARE(form.LastSlot, 1);
  QCOMPARE(form.height(), 364);
  QCOMPARE(form.NextPanelTop, 370);
  // The bottom slot's objects are freed; slot 1's objects now show the virtual kind.
  QVERIFY(!bottom.frame && !bottom.image && !bottom.label);
  QVERIFY(!form.Panels[2].Frame && !form.Panels[2].Graph && !form.Panels[2].Caption &&
          !form.Panels[2].TimeStrip);
  QCOMPARE(form.Panels[1].TimeStrip.get(), slot1Strip);
  QCOMPARE(form.Panels[1].Caption->text(), form.CaptionText(MemoryKind::Virtual));
  QCOMPARE(form.Panels[1].Caption->x(), form.Kinds[MemoryKind::Virtual].CaptionLeft);
  // One live sample for the rebuild, one for the handler's tick.
  QCOMPARE(fixture.memory.reads, readsBefore + 2);
  // Physical keeps its history, advanced by the handler's tick.
  QVERIFY(ShiftedByOne(phys, Picture(form, 0)));
  // Virtual starts over: its plot is the template's (one column on), its template column
  // restarted at 41 and its strip column went on.
  const QImage moved = Picture(form, 1);
  QVERIFY(moved.copy(41, 0, 338, 101) == form.ImageTemplate.Image().copy(42, 0, 338, 101));
  QVERIFY(!ShiftedByOne(virtualBefore, moved));
  QCOMPARE(form.Kinds[MemoryKind::Virtual].TemplateColumn, 42);
  QCOMPARE(form.Kinds[MemoryKind::Virtual].StripColumn, virtualStripColumn + 1);
  // Columns 381..400 of the reused image (border and icon) are untouched.
  QVERIFY(moved.copy(381, 0, 20, 120) == slot1Before.copy(381, 0, 20, 120));
  // The pen was put at (380, y) for the move, so the first segment after it starts there.
  QCOMPARE(form.Panels[1].Graph->canvas().PenPos(),
           QPoint(379, PointRow(form.Kinds[MemoryKind::Virtual].Free,
                                form.Kinds[MemoryKind::Virtual].Total)));
}

void TestPanels::hidingTheBottomPanelWipesNothing() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  Ticks(fixture, 30);
  const QImage phys = Picture(form, 0);
  const QImage page = Picture(form, 1);
  form.VirtualMemoryClick();
  QCOMPARE(form.Kinds[MemoryKind::Virtual].Slot, -1);
  QCOMPARE(form.LastSlot, 1);
  QCOMPARE(form.height(), 364);
  QVERIFY(ShiftedByOne(phys, Picture(form, 0)));
  QVERIFY(ShiftedByOne(page, Picture(form, 1)));
  QCOMPARE(form.Kinds[MemoryKind::Physical].TemplateColumn,
           form.Kinds[MemoryKind::PageFile].TemplateColumn);
}

void TestPanels::hiddenKindComesBackAtTheBottom() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.PageFileClick();
  form.PageFileClick();
  QVERIFY(form.PageFile->isChecked());
  QCOMPARE(form.Kinds[MemoryKind::Physical].Slot, 0);
  QCOMPARE(form.Kinds[MemoryKind::Virtual].Slot, 1);
  QCOMPARE(form.Kinds[MemoryKind::PageFile].Slot, 2);
  QCOMPARE(form.height(), 524);
  QCOMPARE(form.Panels[2].Frame->geometry(), QRect(11, 370, 421, 140));
  QCOMPARE(form.Panels[2].Caption->text(), form.CaptionText(MemoryKind::PageFile));
  // A new panel: template column from 41, strip from 0, one tick since.
  QCOMPARE(form.Kinds[MemoryKind::PageFile].TemplateColumn, 42);
  QCOMPARE(form.Kinds[MemoryKind::PageFile].StripColumn, 1);
}

void TestPanels::lastPanelCannotBeHidden() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.PhysMemoryClick();
  form.VirtualMemoryClick();
  QCOMPARE(form.LastSlot, 0);
  QCOMPARE(form.Kinds[MemoryKind::PageFile].Slot, 0);
  QCOMPARE(form.height(), 204);
  const int reads = fixture.memory.reads;
  form.PageFileClick();
  QVERIFY(form.PageFile->isChecked());
  QCOMPARE(form.LastSlot, 0);
  QCOMPARE(form.height(), 204);
  QCOMPARE(fixture.memory.reads, reads);  // nothing ran, not even a tick
  // Through the menu item as the user would choose it: the check mark stays.
  form.PageFile->trigger();
  QVERIFY(form.PageFile->isChecked());
  QCOMPARE(form.LastSlot, 0);
  // Another kind can still be added.
  form.VirtualMemory->trigger();
  QVERIFY(form.VirtualMemory->isChecked());
  QCOMPARE(form.Kinds[MemoryKind::Virtual].Slot, 1);
}

void TestPanels::noPanelsThenOne() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  for (QAction* item : {form.PhysMemory, form.PageFile, form.VirtualMemory}) {
    item->setChecked(false);
  }
  form.UpdatePanels();
  QCOMPARE(form.LastSlot, -1);
  QCOMPARE(form.height(), 44);
  QCOMPARE(form.NextPanelTop, 50);
  for (int slot = 0; slot < 3; ++slot) QVERIFY(!form.Panels[slot].Graph);
  form.TimerScrollTimer();  // a tick without panels still runs
  form.VirtualMemoryClick();
  QCOMPARE(form.Kinds[MemoryKind::Virtual].Slot, 0);
  QCOMPARE(form.height(), 204);
  QCOMPARE(form.Panels[0].Graph->geometry(), QRect(21, 60, 401, 120));
}

void TestPanels::rightPressBurstsEveryGraph() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.GraphImageClick();  // paused: the burst runs all the same
  const int reads = fixture.memory.reads;
  const int columns[3] = {form.Kinds[MemoryKind::Physical].TemplateColumn,
                          form.Kinds[MemoryKind::PageFile].TemplateColumn,
                          form.Kinds[MemoryKind::Virtual].TemplateColumn};
  QTest::mousePress(form.Panels[2].Graph, Qt::RightButton, {}, QPoint(100, 50));
  QCOMPARE(fixture.memory.reads, reads + 250);
  const int after[3] = {form.Kinds[MemoryKind::Physical].TemplateColumn,
                        form.Kinds[MemoryKind::PageFile].TemplateColumn,
                        form.Kinds[MemoryKind::Virtual].TemplateColumn};
  for (int i = 0; i < 3; ++i) QCOMPARE(after[i], 41 + (columns[i] - 41 + 250) % 340);
  QVERIFY(!form.TimerScroll->isActive());
  // The middle button does nothing here.
  QTest::mousePress(form.Panels[0].Graph, Qt::MiddleButton, {}, QPoint(100, 50));
  QCOMPARE(fixture.memory.reads, reads + 250);
}

void TestPanels::leftClickPausesAndResumesBothTimers() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  QVERIFY(form.TimerScroll->isActive() && form.TimerTray->isActive());
  const int reads = fixture.memory.reads;
  QTest::mouseClick(form.Panels[1].Graph, Qt::LeftButton, {}, QPoint(200, 60));
  QVERIFY(!form.TimerScroll->isActive());
  QVERIFY(!form.TimerTray->isActive());
  QCOMPARE(fixture.memory.reads, reads);  // a left press is no burst
  QTest::mouseClick(form.Panels[0].Graph, Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(form.TimerScroll->isActive());
  QVERIFY(form.TimerTray->isActive());
}

void TestPanels::recordStateIconsOnEverySlot_data() {
  QTest::addColumn<int>("icon");
  for (int icon = 0; icon < 4; ++icon) QTest::addRow("icon %d", icon) << icon;
}

void TestPanels::recordStateIconsOnEverySlot() {
  QFETCH(int, icon);
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.DrawRecordStateIcons(icon);
  const QImage& ball = form.ImageListRec[icon];
  for (int slot = 0; slot < 3; ++slot) {
    const QImage picture = Picture(form, slot);
    QCOMPARE(QRgb(picture.pixel(393, 14)), ball.pixel(10, 11));
    // One row lower than a new panel's icon, with no rim of the old ball left above it.
    QCOMPARE(QRgb(picture.pixel(391, 3)), form.ImageTemplate.Image().pixel(391, 3));
    QCOMPARE(QRgb(picture.pixel(391, 2)), form.ImageTemplate.Image().pixel(391, 2));
    // The border column stays.
    for (int y = 0; y < 120; ++y) {
      QCOMPARE(QRgb(picture.pixel(381, y)), form.ImageTemplate.Image().pixel(381, y));
    }
  }
  // An index outside the list draws nothing.
  const QImage before = Picture(form, 0);
  form.DrawRecordStateIcons(7);
  form.DrawRecordStateIcons(-1);
  QCOMPARE(Picture(form, 0), before);
}

void TestPanels::destroyFreesEveryPanel() {
  MainFormFixture fixture;
  TMainForm& form = fixture.Create();
  form.PageFileClick();
  form.PageFileClick();
  SlotPointers slots[3] = {PointersOf(form, 0), PointersOf(form, 1), PointersOf(form, 2)};
  form.FreePanels();
  for (const SlotPointers& s : slots) QVERIFY(!s.frame && !s.image && !s.label);
  for (int slot = 0; slot < 3; ++slot) QVERIFY(!form.Panels[slot].TimeStrip);
  fixture.Destroy();  // and the destructor's own pass finds nothing left to free
}

void TestPanels::captionsStayInsideTheirFrames_data() {
  QTest::addColumn<bool>("russian");
  QTest::addColumn<int>("physTotal");
  QTest::addColumn<int>("pageTotal");
  QTest::newRow("English, 1 GB") << false << 1023 << 2462;
  QTest::newRow("English, 24 GB and 64 GB swap") << false << 24151 << 65536;
  QTest::newRow("Russian, 24 GB and 64 GB swap") << true << 24151 << 65536;
  QTest::newRow("Russian, 1.5 TB") << true << 1572864 << 1048576;
}

// Every caption ends inside the white frame of its panel and still shows its whole text: it is
// as wide as its text in the font it is drawn with. A caption that fits keeps the plain font.
void TestPanels::captionsStayInsideTheirFrames() {
  QFETCH(bool, russian);
  QFETCH(int, physTotal);
  QFETCH(int, pageTotal);
  MainFormFixture fixture;
  fixture.memory.Set(physTotal, physTotal / 3, pageTotal, pageTotal / 2);
  TMainForm& form = fixture.Create();
  if (russian) form.RussianClick();
  form.TimerScrollTimer();
  for (int slot = 0; slot <= form.LastSlot; ++slot) {
    const QLabel* label = form.Panels[slot].Caption;
    const QRect frame = form.Panels[slot].Frame->geometry();
    const QString where = QStringLiteral("slot %1: %2 at %3 width %4 stretch %5")
                              .arg(slot)
                              .arg(label->text())
                              .arg(label->x())
                              .arg(label->width())
                              .arg(label->font().stretch());
    QVERIFY2(label->geometry().right() <= frame.right(), qPrintable(where));
    QVERIFY2(label->x() > frame.left(), qPrintable(where));
    QCOMPARE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()) + 1);
    // Narrowed only when the plain font would not fit, and then no more than needed.
    QFont plain = label->font();
    plain.setStretch(QFont::AnyStretch);
    const int room = frame.right() + 1 - label->x() - 1;
    if (QFontMetrics(plain).horizontalAdvance(label->text()) <= room) {
      QCOMPARE(label->font().stretch(), int(QFont::AnyStretch));
    } else {
      QFont wider = label->font();
      wider.setStretch(label->font().stretch() + 1);
      QVERIFY2(QFontMetrics(wider).horizontalAdvance(label->text()) > room, qPrintable(where));
    }
  }
}

QTEST_MAIN(TestPanels)
#include "test_panels.moc"
