// SPDX-License-Identifier: MIT
// The drives Windows knows by letter: GetLogicalDrives, then GetDriveTypeW, GetVolumeInformationW
// and GetDiskFreeSpaceExW for each. A drive without a medium (an empty card reader, a CD drive
// with no disc) is listed but not ready, and must not make Windows ask the user to insert one.
#include <windows.h>

#include <algorithm>

#include "system/drives.h"

namespace {

DriveType TypeOf(UINT type) {
  switch (type) {
    case DRIVE_REMOVABLE:
      return DriveType::Removable;
    case DRIVE_FIXED:
      return DriveType::Local;
    case DRIVE_REMOTE:
      return DriveType::Network;
    case DRIVE_CDROM:
      return DriveType::Optical;
    case DRIVE_RAMDISK:
      return DriveType::Ram;
    default:  // DRIVE_UNKNOWN, DRIVE_NO_ROOT_DIR: no drive
      return DriveType::None;
  }
}

// "C:\" for a root such as "C:\" or "c:"; empty for anything that is not a drive's root.
QString DriveRoot(const QString& mountPoint) {
  QString root = mountPoint;
  root.replace(QLatin1Char('/'), QLatin1Char('\\'));
  if (root.size() == 2) root += QLatin1Char('\\');
  if (root.size() != 3 || root[1] != QLatin1Char(':') || root[2] != QLatin1Char('\\')) return {};
  const QChar letter = root[0].toUpper();
  if (letter < QLatin1Char('A') || letter > QLatin1Char('Z')) return {};
  root[0] = letter;
  return root;
}

// No "insert a disk" box while we look at a drive; the previous mode comes back afterwards.
class QuietDriveErrors {
 public:
  QuietDriveErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_); }
  ~QuietDriveErrors() { SetThreadErrorMode(old_, nullptr); }

 private:
  DWORD old_ = 0;
};

class WindowsDrives final : public DriveSource {
 public:
  QVector<DriveVolume> Volumes() override {
    QVector<DriveVolume> volumes;
    const DWORD letters = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      if (!(letters & (DWORD(1) << i))) continue;
      DriveVolume volume = Query(QString(QLatin1Char(char('A' + i))) + QStringLiteral(":\\"));
      if (volume.Type != DriveType::None) volumes.push_back(volume);
    }
    return volumes;
  }

  DriveVolume Query(const QString& mountPoint) override {
    DriveVolume volume;
    volume.MountPoint = mountPoint;
    const QString root = DriveRoot(mountPoint);
    if (root.isEmpty()) return volume;
    const auto* path = reinterpret_cast<const wchar_t*>(root.utf16());
    QuietDriveErrors quiet;
    volume.Type = TypeOf(GetDriveTypeW(path));
    if (volume.Type == DriveType::None) return volume;
    wchar_t label[MAX_PATH + 1] = {};
    wchar_t fileSystem[MAX_PATH + 1] = {};
    volume.Ready = GetVolumeInformationW(path, label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                         fileSystem, MAX_PATH + 1) != 0;
    if (volume.Ready) {
      volume.Label = QString::fromWCharArray(label);
      volume.FileSystem = QString::fromWCharArray(fileSystem);
    }
    ULARGE_INTEGER available{}, total{};
    if (GetDiskFreeSpaceExW(path, &available, &total, nullptr)) {
      // Beyond 2^63 bytes no disk exists; clamped rather than wrapped, should a driver say so.
      constexpr uint64_t kMost = uint64_t(INT64_MAX);
      volume.BytesAvailable = int64_t(std::min<uint64_t>(available.QuadPart, kMost));
      volume.BytesTotal = int64_t(std::min<uint64_t>(total.QuadPart, kMost));
    }
    return volume;
  }
};

}  // namespace

// The folder names the Linux build's sysfs; Windows asks the system itself.
std::unique_ptr<DriveSource> CreateDriveSource(const QString&) {
  return std::make_unique<WindowsDrives>();
}

DriveSource& SystemDrives() {
  static WindowsDrives drives;
  return drives;
}
