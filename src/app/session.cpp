// SPDX-License-Identifier: MIT
#include "app/session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTranslator>
#include <QWidget>
#include <cstdio>

#include "system/stop_signals.h"

ApplicationArguments::ApplicationArguments(int argc, char** argv, const QByteArray& platform)
    : platform_(platform) {
  for (int i = 0; i < argc; ++i) {
    values_.push_back(argv[i]);
    if (i == 0 && !platform_.isEmpty()) {
      values_.push_back(platform_option_.data());
      values_.push_back(platform_.data());
    }
  }
  count_ = static_cast<int>(values_.size());
  values_.push_back(nullptr);  // argv[argc] is a null pointer, as Qt expects
}

void JoinDesktopSession(QApplication& app) {
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
  // The file, open and colour choosers, the print dialog and the error box's buttons are Qt's;
  // they speak the desktop's language as the rest of the desktop does.
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

ClaimResult ClaimTheSettings(SingleInstance& instance) {
  const auto say = [](const QString& text) {
    std::fputs(("kestrova: " + text + "\n").toLocal8Bit().constData(), stderr);
  };
  switch (instance.Claim()) {
    case SingleInstance::Outcome::First:
      return {true, 0};
    case SingleInstance::Outcome::HandedOver:
      return {false, 0};
    case SingleInstance::Outcome::NoAnswer:
      say(QStringLiteral("another Kestrova is running for these settings but does not answer"));
      return {false, 1};
    case SingleInstance::Outcome::Refused:
      say(QStringLiteral("cannot keep to one window on these settings: %1; not started")
              .arg(instance.Problem()));
      return {false, 1};
  }
  return {false, 1};
}

namespace {

// Sees the window's close before the window does: from then on no later start is answered.
class ClosingWatch : public QObject {
 public:
  ClosingWatch(QWidget& window, SingleInstance& instance) : QObject(&window), instance_(instance) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && watched == parent()) instance_.StopAnswering();
    return false;
  }

 private:
  SingleInstance& instance_;
};

}  // namespace

void JoinSession(QWidget& window, SingleInstance& instance, std::function<void()> activate,
                 std::function<void()> save) {
  window.installEventFilter(new ClosingWatch(window, instance));
  instance.OnActivate(std::move(activate));
  // The session manager may still cancel the logout: save, but keep running.
  const auto saveNow = [save](QSessionManager&) { save(); };
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, saveNow);
  QObject::connect(qApp, &QGuiApplication::saveStateRequest, &window, saveNow);
  // Told to stop: as the Close button, then out of any dialog's loop too.
  OnStopRequest([&window] {
    window.close();
    QCoreApplication::quit();
  });
}
