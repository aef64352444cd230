#!/usr/bin/env bash
# Makes the signing credentials the signature tests use, with the openssl command, into DIR (made
# 0700): a test authority (ca.crt) and PKCS#12 files, each with its password in NAME.pass, all 0600:
#   signer.p12    RSA signer, chain with the authority     ecdsa.p12    ECDSA (P-256) signer
#   expired.p12   valid in 2020 only                       future.p12   valid from 2090
#   nousage.p12   key usage keyEncipherment alone          nokey.p12    certificates, no key
#   mismatch.p12  another key beside the signer's certificate
#   legacy.p12    the signer's, protected with the legacy ciphers of older exporting tools
#   keys/*.pem    the signer's and another key, for a file of several keys the test puts together
# Nothing here is secret: every key is made at test time and lives in DIR.
set -euo pipefail
dir=$1
mkdir -p "$dir" && chmod 700 "$dir" && cd "$dir"
mkdir -p keys ca
umask 077
quiet() { "$@" >/dev/null 2>&1 || { echo "signing-credentials.sh: failed: $*" >&2; exit 1; }; }

quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout ca/ca.key -out ca.crt -days 3650 \
  -subj "/C=BR/O=Kestu Test/CN=Kestu Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
: > ca/index.txt
echo 1000 > ca/serial
cat > ca/ca.cnf <<CNF
[ca]
default_ca = test
[test]
dir = $dir/ca
database = \$dir/index.txt
serial = \$dir/serial
new_certs_dir = \$dir
certificate = $dir/ca.crt
private_key = \$dir/ca.key
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[anything]
commonName = supplied
organizationName = optional
countryName = optional
[signer]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation
extendedKeyUsage = emailProtection,clientAuth
[nousage]
basicConstraints = CA:FALSE
keyUsage = critical,keyEncipherment
CNF

# name key-kind extensions start end
issue() {
  local name=$1 kind=$2 extensions=$3 start=$4 end=$5
  if [ "$kind" = ec ]; then
    quiet openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out keys/$name.pem
  else
    quiet openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out keys/$name.pem
  fi
  quiet openssl req -new -key keys/$name.pem -out ca/$name.csr -subj "/C=BR/O=Frigorifico Teste/CN=Planta Teste $name"
  quiet openssl ca -batch -config ca/ca.cnf -extensions "$extensions" -startdate "$start" -enddate "$end" \
    -in ca/$name.csr -out ca/$name.crt -notext
  quiet openssl pkcs12 -export -inkey keys/$name.pem -in ca/$name.crt -certfile ca.crt -name "$name" \
    -passout pass:"senha de $name" -out $name.p12
  printf 'senha de %s\n' "$name" > $name.pass
}
issue signer rsa signer 20240101000000Z 20991231000000Z
issue ecdsa ec signer 20240101000000Z 20991231000000Z
issue expired rsa signer 20200101000000Z 20210101000000Z
issue future rsa signer 20900101000000Z 20991231000000Z
issue nousage rsa nousage 20240101000000Z 20991231000000Z

quiet openssl pkcs12 -export -nokeys -in ca/signer.crt -certfile ca.crt -passout pass:"senha de nokey" -out nokey.p12
printf 'senha de nokey\n' > nokey.pass
quiet openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out keys/other.pem
quiet openssl pkcs12 -export -nocerts -inkey keys/other.pem -certfile ca/signer.crt -passout pass:"senha de mismatch" \
  -out mismatch.p12
printf 'senha de mismatch\n' > mismatch.pass
cp ca/signer.crt signer.crt
# The signer's key and certificate as older tools export them: RC2 and triple DES, OpenSSL's legacy
# ciphers.
quiet openssl pkcs12 -export -legacy -inkey keys/signer.pem -in ca/signer.crt -certfile ca.crt -name legacy \
  -passout pass:"senha de legacy" -out legacy.p12
printf 'senha de legacy\n' > legacy.pass
