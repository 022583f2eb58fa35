# shellcheck shell=bash
# Sourced by the release checks.
# throwaway_key HOME USER_ID ALGORITHM [GPG_OPTION...]: makes HOME a keyring
# of its own (mode 0700) with a new signing key for USER_ID, without a
# passphrase and valid for a day from gpg's clock (GPG_OPTIONs, such as
# --faked-system-time, go before the command), and prints its fingerprint.
throwaway_key() {
  local home=$1 user_id=$2 algorithm=$3
  shift 3
  mkdir -m 0700 "$home"
  GNUPGHOME=$home gpg --batch --quiet --passphrase '' "$@" \
    --quick-gen-key "$user_id" "$algorithm" sign 1d 2>/dev/null
  GNUPGHOME=$home gpg --batch --with-colons --list-secret-keys 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }'
}
