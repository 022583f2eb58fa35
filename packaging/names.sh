# shellcheck shell=bash
# The release's file names, for the scripts that make and check them: source
# this file. The version is project()'s in CMakeLists.txt and the package
# revision cmake/Packaging.cmake's (packaging/version); CPack and rpmbuild
# name the packages they make by the same patterns, and the scripts check
# that they did.

pelmar_version=$("$(dirname "${BASH_SOURCE[0]}")/version")
pelmar_revision=$("$(dirname "${BASH_SOURCE[0]}")/version" --revision)

# deb_file ARCH: the Debian package for the Debian architecture ARCH.
deb_file() { echo "pelmar_$pelmar_version-${pelmar_revision}_$1.deb"; }
# rpm_file ARCH: the RPM for the RPM architecture ARCH.
rpm_file() { echo "pelmar-$pelmar_version-$pelmar_revision.$1.rpm"; }
# static_file ARCH: the static tarball for the architecture ARCH (uname -m).
static_file() { echo "pelmar-$pelmar_version-linux-$1.tar.gz"; }
# static_folder ARCH: the one folder the static tarball holds.
static_folder() { echo "pelmar-$pelmar_version-linux-$1"; }
# windows_name: the Windows zip's folder, and the zip and the installer
# without their .zip and .msi.
windows_name() { echo "pelmar-$pelmar_version-windows-x64"; }
# source_file: the source tarball; source_folder, the folder it holds.
source_file() { echo "pelmar-$pelmar_version.tar.gz"; }
source_folder() { echo "pelmar-$pelmar_version"; }
