// SPDX-License-Identifier: MIT
// Qt's own dialogs speak the desktop's language: under a Russian locale the file chooser's
// buttons and labels are Qt's Russian texts.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/session.h"

class TestQtTranslation : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Only Qt's own dialog has child widgets to search, so the native one is turned off. Texts are
  // read after the window is exposed, with '&' mnemonic markers stripped so "&Open" compares as
  // "Open".
  void fileChooserSpeaksTheLocalesLanguage() {
    QTemporaryDir dir;
    QFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path(), QStringLiteral("*.dat"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QStringList texts;
    for (QAbstractButton* button : buttons->buttons())
      texts << button->text().remove(QLatin1Char('&'));
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
      labels << label->text().remove(QLatin1Char('&'));
    qInfo() << "buttons" << texts << "labels" << labels;
    // Open and Cancel must appear in Russian and not in English, and the English "Look in:" label
    // must be gone.
    QVERIFY2(texts.contains(QStringLiteral("Открыть")), qPrintable(texts.join(u',')));
    QVERIFY2(texts.contains(QStringLiteral("Отмена")), qPrintable(texts.join(u',')));
    for (const QString& english : {QStringLiteral("Open"), QStringLiteral("Cancel")}) {
      QVERIFY(!texts.contains(english));
    }
    QVERIFY2(!labels.contains(QStringLiteral("Look in:")), qPrintable(labels.join(u',')));
  }
};

int main(int argc, char** argv) {
  // The locale is the session's, read when the application starts.
  qputenv("LC_ALL", "ru_RU.UTF-8");
  qputenv("LANGUAGE", "");
  QApplication app(argc, argv);
  // Joined before the test object runs, so the dialog is built after the session setup is in
  // place.
  JoinDesktopSession(app);
  TestQtTranslation test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "test_qt_translation.moc"
