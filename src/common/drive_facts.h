// SPDX-License-Identifier: MIT
// Plain types shared by the core and the system layer: what the system says of a mounted
// volume, and the kind of drive the core decides it is.
#pragma once

#include <QString>

// Removable to Ram are the kinds the dialog names; None is no drive at all (no file system, or
// a kernel interface mounted as one), and gets no node.
enum class DriveType { None, Removable, Local, Network, Optical, Ram };

struct DriveFacts {
  QString FileSystem;          // as the mount table names it: "ext4", "nfs4", "fuse.sshfs"
  QString Device;              // the mounted source: "/dev/sda1", "server:/export", "tmpfs"
  bool RemovableFlag = false;  // the block device (or the disk it is part of) is removable
  bool OnUsb = false;          // the block device sits on a USB bus
};
