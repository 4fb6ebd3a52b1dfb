// SPDX-License-Identifier: MIT
#include "app/session.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
