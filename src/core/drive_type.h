// SPDX-License-Identifier: MIT
// What kind of drive a mounted volume is, decided from what the mount table and the kernel's
// block-device flags say of it, and the whole-megabyte figures the Drive Information dialog shows.
#pragma once

#include <QString>
#include <cstdint>

// Removable to Ram are the kinds the dialog names; None is no drive at all (no file system, or
// a kernel interface mounted as one), and gets no node.
enum class DriveType { None, Removable, Local, Network, Optical, Ram };

struct DriveFacts {
  QString FileSystem;          // as the mount table names it: "ext4", "nfs4", "fuse.sshfs"
  QString Device;              // the mounted source: "/dev/sda1", "server:/export", "tmpfs"
  bool RemovableFlag = false;  // the block device (or the disk it is part of) is removable
  bool OnUsb = false;          // the block device sits on a USB bus
};

DriveType ClassifyDrive(const DriveFacts& facts);

// Whole megabytes of a byte count, truncated toward zero, so a failed query (-1 bytes) gives 0.
// Kept in 64 bits: network and cloud mounts report petabytes, which 32 bits would wrap.
int64_t WholeMegabytes(int64_t bytes);
