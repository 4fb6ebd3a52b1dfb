// SPDX-License-Identifier: MIT
#include "core/drive_type.h"

#include <QRegularExpression>
#include <QStringView>
#include <algorithm>
#include <array>

namespace {

// File systems whose data lives on another machine. FUSE mounts carry the helper's name after
// "fuse." ("fuse.sshfs"), which is looked up here without the prefix.
constexpr std::array<QStringView, 17> kNetworkFileSystems = {
    u"nfs",   u"nfs4",      u"cifs",  u"smb3",   u"smbfs",     u"sshfs",
    u"afs",   u"coda",      u"ncpfs", u"ceph",   u"glusterfs", u"lustre",
    u"davfs", u"curlftpfs", u"s3fs",  u"rclone", u"gcsfuse"};

// Kernel interfaces that are mounted like file systems but hold no one's files.
constexpr std::array<QStringView, 20> kPseudoFileSystems = {
    u"proc",    u"sysfs",    u"devpts", u"cgroup",     u"cgroup2",   u"securityfs", u"debugfs",
    u"tracefs", u"pstore",   u"bpf",    u"mqueue",     u"configfs",  u"fusectl",    u"binfmt_misc",
    u"autofs",  u"efivarfs", u"nsfs",   u"rpc_pipefs", u"selinuxfs", u"hugetlbfs"};

template <size_t N>
bool Contains(const std::array<QStringView, N>& list, QStringView name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool IsOpticalDevice(const QString& device) {
  static const QRegularExpression kOptical(QStringLiteral("^/dev/sr[0-9]+$"));
  return kOptical.match(device).hasMatch();
}

}  // namespace

DriveType ClassifyDrive(const DriveFacts& facts) {
  const QString fs = facts.FileSystem.trimmed().toLower();
  if (fs.isEmpty() || Contains(kPseudoFileSystems, fs)) return DriveType::None;

  QStringView helper = fs;
  if (helper.startsWith(u"fuse.")) helper = helper.mid(5);
  if (Contains(kNetworkFileSystems, fs) || Contains(kNetworkFileSystems, helper)) {
    return DriveType::Network;
  }
  if (fs == u"iso9660" || fs == u"udf" || IsOpticalDevice(facts.Device)) {
    return DriveType::Optical;
  }
  if (fs == u"tmpfs" || fs == u"ramfs") return DriveType::Ram;
  if (facts.RemovableFlag || facts.OnUsb) return DriveType::Removable;
  return DriveType::Local;
}

int64_t WholeMegabytes(int64_t bytes) { return bytes / 1048576; }
