# The two set-up commands (see README.md), and the benchmarks.
JOBS ?= $(shell nproc)
GEN := -G Ninja

.PHONY: all bootstrap build run test bench fuzz lint clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build -j $(JOBS)

# Starts the program on a writable copy of the sample mailbox, so a user's
# own mail is never touched: the window application orvex when a display
# is there ($DISPLAY or $WAYLAND_DISPLAY), else the terminal program
# orvex-term; RUN_PROG=orvex-term chooses the terminal all the same.  The
# copy is the system mailbox, in a spool directory of its own beside the
# home as /var/mail would be; the messages read go to the mbox in the home
# when the program quits.  Without "@profile" the window application takes
# a new profile in the copy's configuration directory and starts offline.
# Only the program and its library files are built, not the tests.
RUN_PROG ?= $(if $(DISPLAY)$(WAYLAND_DISPLAY),orvex,orvex-term)
RUN_WHY = $(if $(filter orvex,$(RUN_PROG)),a display is there,no display is there)
run: bootstrap
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@echo "make run: starting $(RUN_PROG) ($(RUN_WHY))"
	@cmake --build build -j $(JOBS) --target $(RUN_PROG)
	@rm -rf build/run && mkdir -p build/run/home/Mail build/run/mail
	@cp -r examples/. build/run/home/ && mv build/run/home/mbox build/run/mail/inbox
	@cd build/run/home && HOME=$$PWD MAIL=$$(dirname $$PWD)/mail/inbox ORVEX_WINDIR=$$PWD/.config \
	  ../../bin/$(RUN_PROG)

# The optimised build is compiled too (not run): its inlining finds
# warnings, uninitialised values among them, that the Debug build cannot.
# The lint runs after the Debug build, so a new finding fails the tests.
test: bootstrap
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build -j $(JOBS)
	@$(MAKE) --no-print-directory lint
	@cmake -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DOV_BENCH=ON >/dev/null
	@cmake --build build-release -j $(JOBS)
	@cd build && ctest --output-on-failure -j $(JOBS)
	@scripts/run-shuffled build
	@cmake -S . -B build-asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)
	@scripts/run-shuffled build-asan

bench: bootstrap
	@cmake -S . -B build-release $(GEN) -DCMAKE_BUILD_TYPE=Release -DOV_BENCH=ON >/dev/null
	@cmake --build build-release -j $(JOBS) --target benches
	@scripts/run-bench build-release

# Builds the fuzz targets with clang, every library instrumented for
# coverage, and runs each for FUZZ_SECONDS after the inputs kept in
# fuzz/seeds/<target> once each (what each once found, and inputs it would
# hardly make up alone); FUZZ_JOBS targets at a time.  A table gives each
# target's executions, coverage and result (scripts/run-fuzz).
FUZZ_SECONDS ?= 30
FUZZ_JOBS ?= 1
fuzz:
	@scripts/bootstrap fuzz
	@CXX=clang++ cmake -S . -B build-fuzz $(GEN) -DCMAKE_BUILD_TYPE=Debug -DOV_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzz build-fuzz

# clang-tidy over every source of the project, with the checks of .clang-tidy.
# The generated headers are made first: the sources include them.
lint:
	@scripts/bootstrap lint
	@cmake -S . -B build $(GEN) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build -j $(JOBS) --target ov_catalog_formats
	@JOBS=$(JOBS) scripts/lint build

clean:
	rm -rf build build-asan build-release build-fuzz
