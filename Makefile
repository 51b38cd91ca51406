# The two commands of the quick start: `make run` and `make test`.
# Both install the Debian packages that are missing, configure and build.

BUILD ?= build
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Build and test dependencies, and the format tools the benchmarks and
# fixture checks compare against.
PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev \
            libarchive-dev liblhasa-dev zlib1g-dev libdeflate-dev libgtest-dev googletest \
            fonts-noto-cjk xvfb xauth openbox xdotool x11-utils

# The tools the benchmarks compare against or make their archives with.
BENCH_PACKAGES := libarchive-tools p7zip-full zip arj jlha-utils python3 coreutils

.PHONY: run test deps bench-deps configure build clean

deps bench-deps: LIST = $(if $(filter bench-deps,$@),$(PACKAGES) $(BENCH_PACKAGES),$(PACKAGES))
deps bench-deps:
	@missing=$$(for p in $(LIST); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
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

clean:
	rm -rf $(BUILD)
