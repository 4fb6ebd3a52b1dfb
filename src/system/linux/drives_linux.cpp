// SPDX-License-Identifier: MIT
// Mounted volumes from Qt's reading of the mount table, typed with the kernel's sysfs flags.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStorageInfo>

#include "core/drive_type.h"
#include "system/drives.h"

namespace {

// A sysfs attribute of a few bytes; anything unreadable counts as absent.
bool FlagIsOne(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return file.read(16).trimmed() == "1";
}

DriveVolume VolumeOf(const QStorageInfo& info, const QString& sysRoot) {
  DriveVolume volume;
  volume.MountPoint = info.rootPath();
  volume.FileSystem = QString::fromUtf8(info.fileSystemType());
  volume.Type =
      ClassifyDrive(BlockDeviceFacts(volume.FileSystem, QString::fromUtf8(info.device()), sysRoot));
  volume.Ready = info.isValid() && info.isReady();
  if (volume.Ready) {
    volume.Label = info.name();
    volume.BytesAvailable = info.bytesAvailable();
    volume.BytesTotal = info.bytesTotal();
  } else {
    volume.FileSystem.clear();
  }
  return volume;
}

class LinuxDriveSource final : public DriveSource {
 public:
  explicit LinuxDriveSource(QString sysRoot) : sysRoot_(std::move(sysRoot)) {}

  QVector<DriveVolume> Volumes() override {
    // One node per mount point: a volume mounted over another hides it, and the mount table
    // lists the hidden one first, so the later entry wins.
    QMap<QString, DriveVolume> byMountPoint;  // sorted by mount point
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
      DriveVolume volume = VolumeOf(info, sysRoot_);
      if (volume.Type == DriveType::None) {
        byMountPoint.remove(volume.MountPoint);
        continue;
      }
      byMountPoint.insert(volume.MountPoint, volume);
    }
    return QVector<DriveVolume>(byMountPoint.cbegin(), byMountPoint.cend());
  }

  DriveVolume Query(const QString& mountPoint) override {
    QStorageInfo info(mountPoint);
    // A path that is no longer a mount point belongs to the volume below it; those figures
    // would be another drive's.
    if (!info.isValid() || info.rootPath() != mountPoint) {
      DriveVolume gone;
      gone.MountPoint = mountPoint;
      return gone;
    }
    return VolumeOf(info, sysRoot_);
  }

 private:
  QString sysRoot_;
};

}  // namespace

DriveFacts BlockDeviceFacts(const QString& fileSystem, const QString& device,
                            const QString& sysRoot) {
  DriveFacts facts;
  facts.FileSystem = fileSystem;
  facts.Device = device;
  if (!device.startsWith(QLatin1String("/dev/"))) return facts;
  // /dev/disk/by-label/... and /dev/cdrom are links to the kernel's own name.
  const QString resolved = QFileInfo(device).canonicalFilePath();
  if (!resolved.isEmpty()) facts.Device = resolved;
  const QString name = QFileInfo(facts.Device).fileName();
  if (name.isEmpty()) return facts;

  // /sys/class/block/sdb1 links to .../usb1/1-1/.../block/sdb/sdb1; a partition has no
  // removable flag of its own, its disk (the folder above) has.
  const QString node =
      QFileInfo(sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
  if (node.isEmpty()) return facts;
  facts.OnUsb = node.contains(QLatin1String("/usb"));
  facts.RemovableFlag = QFileInfo::exists(node + QStringLiteral("/partition"))
                            ? FlagIsOne(node + QStringLiteral("/../removable"))
                            : FlagIsOne(node + QStringLiteral("/removable"));
  return facts;
}

std::unique_ptr<DriveSource> CreateDriveSource(const QString& sysRoot) {
  return std::make_unique<LinuxDriveSource>(sysRoot);
}

DriveSource& SystemDrives() {
  static LinuxDriveSource drives(QStringLiteral("/sys"));
  return drives;
}
