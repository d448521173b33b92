# bash completion for wire3dd: its commands, then each command's options and file names.
_wire3dd() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  local commands="info dump build import export play render record help"
  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  local command=${COMP_WORDS[1]}
  if [[ $command == help ]]; then
    [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    return
  fi
  case $prev in
    -o|--obj1|--obj2|--screenshot|--preview) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --display) COMPREPLY=($(compgen -W "window terminal headless" -- "$cur")); return ;;
    --reader) COMPREPLY=($(compgen -W "assimp" -- "$cur")); return ;;
    --up) COMPREPLY=($(compgen -W "x y z -x -y -z" -- "$cur")); return ;;
    --size|--turn|--frames|--fps|--every|--fit-vertices|--fit-edges|--flat-angle|--object) return ;;
    --for|--as) COMPREPLY=($(compgen -W "obj1 obj2" -- "$cur")); return ;;
  esac
  local options="--help"
  case $command in
    build|import|export) options+=" -o" ;;
  esac
  case $command in
    import) options+=" --for --size --fit --fit-vertices --fit-edges --flat-angle --object --list --reader --up --turn --preview" ;;
    render) options+=" -o --as --turn" ;;
    record) options+=" -o --frames --obj1 --obj2 --fps --every --no-banner --force" ;;
    play) options+=" --display --frames --screenshot" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _wire3dd wire3dd
