#!/bin/sh
# What every launch of the game maps: no network library. libcurl and what only it brings (TLS, Kerberos,
# LDAP, SSH, RTMP, HTTP/2) are loaded when the first usage report goes, so neither the binary's dynamic section
# names them nor do the libraries it names reach them.
# Usage: launch_libraries.sh PICTOLOCK_BINARY
set -eu
binary=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
network='^lib(curl|ssl|crypto|gnutls|nettle|hogweed|krb5|k5crypto|gssapi_krb5|ldap|lber|sasl2|ssh2|rtmp|nghttp2|psl|idn2)[.-]'

needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf found no NEEDED entry in $binary"
named=$(echo "$needed" | grep -E "$network" || true)
[ -z "$named" ] || fail "the game itself needs" $named

# The whole set the loader maps before main, as it resolves it on this machine.
mapped=$(ldd "$binary" | awk '{ print $1 }')
echo "$mapped" | grep -q '^libc\.so' || fail "ldd did not list the libraries of $binary"
reached=$(echo "$mapped" | grep -E "$network" || true)
[ -z "$reached" ] || fail "a launch maps" $reached
echo "$(echo "$mapped" | wc -l) libraries mapped at launch, none of them for the network"
