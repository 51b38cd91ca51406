# The two commands of the quick start: `make run` and `make test`.
# Both install the Debian packages that are missing, configure and build.

BUILD ?= build
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Build and test dependencies, and the format tools the benchmarks and
# fixture checks compare against.
PACKAGES := cmake ninja-build g++ pkg-config clang-format qt6-base-dev qt6-svg-dev libgl-dev \
            libarchive-dev liblzma-dev liblhasa-dev libuchardet-dev libicu-dev zlib1g-dev libdeflate-dev libisal-dev libfontconfig-dev libgtest-dev googletest \
            fonts-noto-cjk fonts-ipafont-mincho fonts-ipafont-gothic qt6-translations-l10n \
            xvfb xauth openbox xdotool x11-utils \
            util-linux desktop-file-utils appstream shared-mime-info dpkg-dev file gzip dbus-daemon \
            fuse3 fusefat dosfstools exfat-fuse exfatprogs ntfs-3g libfuse3-dev

# The tests of case-insensitive volumes mount a FAT image of their own through
# FUSE (fusefat, mkfs.fat of dosfstools).

# The volume tests mount FAT32 (fusefat), exFAT (exfat-fuse on a loop device),
# NTFS (ntfs-3g) and a FUSE passthrough of our own (libfuse3).
# `make deb` and the package test build the .deb with CPack (dpkg-shlibdeps
# of dpkg-dev, file) and validate the desktop files (desktop-file-utils,
# appstream); dbus-daemon gives the notice tests a private session bus.

# The tools the benchmarks compare against or make their archives with, and that
# made the fixtures.
BENCH_PACKAGES := libarchive-tools p7zip-full zip arj jlha-utils gcab ncompress isal python3 coreutils xz-utils zstd bzip2

.PHONY: run test deb deps bench-deps configure build clean

deps bench-deps: LIST = $(if $(filter bench-deps,$@),$(PACKAGES) $(BENCH_PACKAGES),$(PACKAGES))
deps bench-deps:
	@missing=$$(for p in $(LIST); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -qE '^install ok (installed|triggers-pending|triggers-awaited)' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run-program.sh $(BUILD)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The Debian package, in $(BUILD): install it with apt-get install ./$(BUILD)/pelimoor_*.deb
deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
