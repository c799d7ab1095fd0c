#!/usr/bin/env bash
# Prints how many packages each set of install-deps.sh brings to a fresh,
# minimal Debian machine of this machine's release: apt simulates the
# install against a package state that holds only the packages of priority
# required, the essential ones and apt, with all they depend on (what a
# minimal base system has). Needs the package lists: run 'apt-get update'
# first. Installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
state=$(mktemp)
trap 'rm -f "$state"' EXIT

apt-cache dumpavail | perl -e '
  local $/ = "";
  my (%stanza, %field, %provider);
  while (my $s = <STDIN>) {
    my %f = $s =~ /^([\w-]+):[ \t]*(.*)$/mg;
    my $n = $f{Package} // next;
    next if exists $stanza{$n} or ($f{Architecture} // "") !~ /^(amd64|all|arm64|i386)$/;
    $stanza{$n} = $s; $field{$n} = \%f;
    for (split /\s*,\s*/, $f{Provides} // "") { my ($p) = split; $provider{$p} //= $n if $p }
  }
  my @todo = ("apt", grep { ($field{$_}{Priority} // "") eq "required" or ($field{$_}{Essential} // "") eq "yes" } keys %stanza);
  my %have;
  while (defined(my $n = pop @todo)) {
    $n =~ s/:.*//;
    $n = $provider{$n} if !exists $stanza{$n} and exists $provider{$n};
    next if $have{$n} or !exists $stanza{$n};
    $have{$n} = 1;
    for my $dep (map { split /\s*,\s*/ } grep { defined } @{$field{$n}}{qw(Depends Pre-Depends)}) {
      my @alts = map { (split /[\s:]/, $_)[0] } split /\s*\|\s*/, $dep;
      push @todo, $alts[0] unless grep { $have{$_} } @alts;
    }
  }
  for my $n (sort keys %have) {
    my @keep = grep { /^(Package|Version|Architecture|Depends|Pre-Depends|Provides|Multi-Arch|Essential|Conflicts|Breaks|Replaces):/ } split /\n/, $stanza{$n};
    print join("\n", $keep[0], "Status: install ok installed", @keep[1 .. $#keep]), "\n\n";
  }
' >"$state"

base=$(grep -c '^Package:' "$state")
echo "minimal system: $base packages"
for set in tool all; do
  # shellcheck disable=SC2046
  count=$(apt-get --simulate -o Dir::State::status="$state" install --no-install-recommends \
    $(bash scripts/install-deps.sh --list "$set") | grep -c '^Inst ')
  echo "install-deps.sh $set: $count packages"
done
