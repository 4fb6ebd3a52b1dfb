// SPDX-License-Identifier: MIT
// The mounted volumes and their space, behind one small interface so each OS has its own.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

#include "common/drive_facts.h"

struct DriveVolume {
  QString MountPoint;  // what the volume is known by; "/" or "/home"
  DriveType Type = DriveType::None;
  bool Ready = false;  // the volume could be read: Label and FileSystem are meaningful
  QString Label;       // the volume's name; often empty
  QString FileSystem;
  int64_t BytesAvailable = -1;  // what the user may still write; -1 when it cannot be read
  int64_t BytesTotal = -1;      // -1 when it cannot be read
};

class DriveSource {
 public:
  virtual ~DriveSource() = default;
  // The volumes mounted now that are drives (type other than None), in mount-point order.
  virtual QVector<DriveVolume> Volumes() = 0;
  // The volume at this mount point, read afresh. A volume that is gone (or mounted elsewhere
  // now) gives Ready = false and -1 bytes, never another volume's figures.
  virtual DriveVolume Query(const QString& mountPoint) = 0;
};

// sysRoot is where sysfs is mounted; tests give a folder of their own.
std::unique_ptr<DriveSource> CreateDriveSource(const QString& sysRoot = QStringLiteral("/sys"));
// The one the program uses when no other is given.
DriveSource& SystemDrives();

// The kernel's word on a mounted device: whether it (or the disk it is a partition of) is
// removable and whether it sits on USB; the facts ClassifyDrive needs, from sysfs below sysRoot.
DriveFacts BlockDeviceFacts(const QString& fileSystem, const QString& device,
                            const QString& sysRoot);
