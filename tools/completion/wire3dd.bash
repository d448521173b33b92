# bash completion for wire3dd: its commands, then each command's options and file names.
_wire3dd() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  local commands="info dump build import export play render record help"
  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version -V" -- "$cur"))
    return
  fi
  local command=${COMP_WORDS[1]}
  if [[ $command == help ]]; then
    [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    return
  fi
  case $prev in
    -o|--output|--obj1|--obj2|--screenshot|--preview) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --display) COMPREPLY=($(compgen -W "window terminal headless" -- "$cur")); return ;;
    --reader) COMPREPLY=($(compgen -W "assimp" -- "$cur")); return ;;
    --up) COMPREPLY=($(compgen -W "x y z -x -y -z" -- "$cur")); return ;;
    --size|--turn|--frames|--fps|--every|--fit-vertices|--fit-edges|--flat-angle|--object) return ;;
    --for|--as) COMPREPLY=($(compgen -W "obj1 obj2" -- "$cur")); return ;;
  esac
  # Each command's options, as its table in the tool states them (a test holds the two alike).
  local options="--help"
  case $command in
    build) options+=" -o --output" ;;
    import) options+=" -o --output --for --size --fit --fit-vertices --fit-edges --flat-angle --object --list --reader --up --turn --preview" ;;
    export) options+=" -o --output" ;;
    play) options+=" --display --frames --screenshot" ;;
    render) options+=" -o --output --as --turn" ;;
    record) options+=" -o --output --frames --obj1 --obj2 --fps --every --no-banner --force" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _wire3dd wire3dd
