# SPDX-License-Identifier: GPL-3.0-or-later
# The converter alone on Debian, for batch clusters (docs/cluster.md): an
# image with the package revivaruvivodi-convert and nothing of the desktop.
# Built from the package's folder:
#   scripts/package.sh converter-package
#   podman build -f Containerfile -t revivaruvivodi-convert:0.1.0 build/converter-package
# and run with the audio and MIDI folders mounted:
#   podman run --rm --user "$(id -u):$(id -g)" -v /srv:/srv revivaruvivodi-convert:0.1.0 \
#     --preset auto -r /srv/audio --out-dir /srv/midi
FROM docker.io/library/debian:bookworm-slim

LABEL org.opencontainers.image.title="revivaruvivodi-convert" \
      org.opencontainers.image.description="Revivaruvivodi Converter's command-line converter: audio files into MIDI files" \
      org.opencontainers.image.licenses="GPL-3.0-or-later"

# apt installs the package with what it depends on (libsndfile, soxr).
COPY revivaruvivodi-convert_*.deb /tmp/
RUN apt-get update \
 && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends /tmp/revivaruvivodi-convert_*.deb \
 && rm -rf /var/lib/apt/lists/* /tmp/revivaruvivodi-convert_*.deb \
 && revivaruvivodi-convert --version

# Not root: the outputs belong to whoever the scheduler runs it as.
USER 65534:65534
ENTRYPOINT ["revivaruvivodi-convert"]
CMD ["--help"]
